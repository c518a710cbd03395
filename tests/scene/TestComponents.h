#pragma once

#include <string>
#include <vector>

#include "platform/core/Catalog.h"
#include "platform/core/Component.h"
#include "platform/core/ComponentType.h"
#include "platform/core/Material.h"

namespace pinfall::test {

// A component with a field of every kind the scene format knows.
class Probe : public Component {
    PINFALL_COMPONENT(Probe)
  public:
    enum class Mode { Idle, Busy };

    bool _flag = false;
    int _count = 3;
    float _speed = 1.5f;
    std::string _label = "probe";
    Vec3 _offset = {1, 2, 3};
    Quat _turn;
    Color _tint;
    Mode _mode = Mode::Idle;
    Ref<Object> _target;
    Ref<Transform> _point;
    Ref<Probe> _partner;
    const Material* _material = nullptr;
    std::vector<Ref<Transform>> _points;
    std::vector<float> _weights;
};

// A component whose load-time check wants `_ready`.
class Checked : public Component {
    PINFALL_COMPONENT(Checked)
  public:
    bool _ready = true;
};

// The engine's classes and rules and the test classes, in a catalog of the test's own.
Catalog TestCatalog();

}  // namespace pinfall::test

namespace pinfall {
template <>
struct EnumNames<test::Probe::Mode> {
    static const EnumInfo& Get();
};
}  // namespace pinfall
