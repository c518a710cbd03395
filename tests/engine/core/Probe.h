#pragma once

#include <string>
#include <vector>

#include "platform/core/ComponentType.h"

namespace pinfall::test {

// A component that writes every hook it receives, and the operations called on it, into a
// shared log as "name:Hook".
class Probe : public Component {
    PINFALL_COMPONENT(Probe)
  public:
    static inline std::vector<std::string>* log = nullptr;
    // The label the next Probe starts with, so hooks that run inside AddComponent log it.
    static inline std::string nextLabel = "probe";

    std::string label = nextLabel;
    int pings = 0;
    Ref<Object> target;
    Ref<Transform> targetTransform;
    Ref<Probe> partner;
    std::vector<Ref<Object>> targets;
    float speed = 1.0f;

    void Ping() {
        ++pings;
        Write("Ping");
    }
    void Close() { Write("Close"); }

  protected:
    void OnCreate() override { Write("Create"); }
    void OnEnable() override { Write("Enable"); }
    void OnDisable() override { Write("Disable"); }
    void OnFirstFrame() override { Write("FirstFrame"); }
    void OnFrame() override { Write("Frame"); }
    void OnLateFrame() override { Write("LateFrame"); }
    void OnDestroy() override { Write("Destroy"); }

  private:
    void Write(const char* what) {
        if (log != nullptr) {
            log->push_back(label + ":" + what);
        }
    }
};

inline const ComponentType& Probe::StaticType() {
    static const ComponentType type = ComponentTypeBuilder<Probe>("Probe")
                                          .Field("label", &Probe::label)
                                          .Field("target", &Probe::target)
                                          .Field("targetTransform", &Probe::targetTransform)
                                          .Field("partner", &Probe::partner)
                                          .Field("targets", &Probe::targets)
                                          .Field("speed", &Probe::speed)
                                          .Operation("Ping", &Probe::Ping)
                                          .Operation("Close", &Probe::Close)
                                          .Build();
    return type;
}

// Collects a Probe log for one test and detaches it afterwards.
struct ProbeLog {
    std::vector<std::string> entries;
    ProbeLog() { Probe::log = &entries; }
    ~ProbeLog() { Probe::log = nullptr; }
    // The entries written since the last Take.
    std::vector<std::string> Take() {
        std::vector<std::string> out;
        out.swap(entries);
        return out;
    }
};

inline Probe& AddProbe(Object& object, std::string label) {
    Probe::nextLabel = std::move(label);
    Probe& p = object.AddComponent<Probe>();
    Probe::nextLabel = "probe";
    return p;
}

}  // namespace pinfall::test
