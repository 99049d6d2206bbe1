/*
 * Turns the list from data into entries once, at creation, then runs the entries that match each
 * incoming event. Data entries carry a method name and code entries a callback; both sit in one
 * list and run in list order.
 */
#include "engine/ui/EventTrigger.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Reflect.h"
#include "engine/core/SceneObject.h"
#include "engine/data/JsonText.h"

namespace eng {

ENG_REGISTER_COMPONENT(EventTrigger);

void EventTrigger::Reflect(FieldVisitor& v) {
    // Entries from code are not data; the file form is kept as written.
    v.Field("entries", mEntriesJson);
}

void EventTrigger::OnCreate() {
    if (!mEntriesJson.is_array()) {
        Log::Error("EventTrigger on '{}': \"entries\" must be a list", Owner()->Path());
        return;
    }
    for (const auto& j : mEntriesJson) {
        UiEventKind kind;
        // Gives an empty string for a missing key, a value that is not a string or an entry that
        // is not an object, so the one check below can reject them all.
        auto text = [&j](const char* key) {
            return j.is_object() && j.contains(key) && j[key].is_string()
                       ? j[key].get<std::string>()
                       : std::string();
        };
        std::string ev = text("event");
        std::string method = text("method");
        if (!ParseUiEventKind(ev.c_str(), kind) || method.empty()) {
            Log::Error(
                "EventTrigger on '{}': bad entry {} (needs a known \"event\" and a "
                "\"method\")",
                Owner()->Path(), JsonSnippet(j, 200));
            continue;
        }
        entries.push_back({kind, method, {}});
    }
}

void EventTrigger::AddListener(UiEventKind kind, std::function<void(PointerEventData&)> fn) {
    entries.push_back({kind, {}, std::move(fn)});
}

void EventTrigger::Run(UiEventKind kind, PointerEventData& e) {
    // Adding to the vector could move its entries while the loop walks them. An entry added during
    // this run is first seen by the next one.
    auto copy = entries;  // a listener may add more
    for (auto& entry : copy) {
        if (entry.kind != kind) continue;
        if (entry.callback) entry.callback(e);
        if (entry.method.empty()) continue;
        bool called = false;
        // CallMethod stands before the || so that every component with the method is called, even
        // after one has returned true.
        for (auto& c : Owner()->Components())
            if (c->HasMethod(entry.method)) called = c->CallMethod(entry.method) || called;
        if (!called)
            Log::Warn("EventTrigger on '{}': no method '{}' for {}", Owner()->Path(), entry.method,
                      UiEventKindName(kind));
    }
}

}  // namespace eng
