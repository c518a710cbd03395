/*
 * Describes two test components to the engine, so that the loader and the dump can find their
 * fields by name, and puts them in a catalog beside the engine's own classes. Each description is
 * built on first use and shared from then on.
 */
#include "scene/TestComponents.h"

#include "platform/EngineSetup.h"
#include "platform/ui/MeshRenderer.h"

namespace pinfall {

// The numbers must match the values of Probe::Mode, where Idle is 0 and Busy is 1.
const EnumInfo& EnumNames<test::Probe::Mode>::Get() {
    static const EnumInfo info{{{"Idle", 0}, {"Busy", 1}}};
    return info;
}

namespace test {

// The order of the fields and their limits show up in the loader's messages, which tests compare
// as text: _count takes 0 to 10, and _speed has a lower limit alone.
const ComponentType& Probe::StaticType() {
    static const ComponentType type = ComponentTypeBuilder<Probe>("Probe")
                                          .Field("_flag", &Probe::_flag)
                                          .Field("_count", &Probe::_count, {.min = 0, .max = 10})
                                          .Field("_speed", &Probe::_speed, {.min = 0.0001})
                                          .Field("_label", &Probe::_label)
                                          .Field("_offset", &Probe::_offset)
                                          .Field("_turn", &Probe::_turn)
                                          .Field("_tint", &Probe::_tint)
                                          .Field("_mode", &Probe::_mode)
                                          .Field("_target", &Probe::_target)
                                          .Field("_point", &Probe::_point)
                                          .Field("_partner", &Probe::_partner)
                                          .Field("_material", &Probe::_material)
                                          .Field("_points", &Probe::_points)
                                          .Field("_weights", &Probe::_weights)
                                          .Build();
    return type;
}

const ComponentType& Checked::StaticType() {
    static const ComponentType type =
        ComponentTypeBuilder<Checked>("Checked")
            .Field("_ready", &Checked::_ready)
            .Validate([](const Checked& c, std::vector<std::string>& problems) {
                if (!c._ready) {
                    problems.push_back("this Checked is not ready");
                }
            })
            .Build();
    return type;
}

// Returns a new catalog by value, so a test that alters its own leaves the others unchanged.
Catalog TestCatalog() {
    Catalog catalog;
    RegisterEngineComponents(catalog);
    catalog.Register(Probe::StaticType());
    catalog.Register(Checked::StaticType());
    return catalog;
}

}  // namespace test
}  // namespace pinfall
