/*
 * Turns JSON documents into animation clips. LoadFile reads and parses the text, hands the
 * document to Parse and logs each problem that comes back. Parse checks curves and events one by
 * one, leaves out the bad ones and keeps the rest, so a clip can be returned along with errors. It
 * tracks the latest key or event time as it goes, because the clip's length depends on it when the
 * document gives none.
 */
#include "engine/anim/AnimationClip.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/data/JsonText.h"
#include "engine/data/Resources.h"

namespace eng {

using nlohmann::json;

// Keeps mEvents sorted by time. upper_bound finds the place after events of equal time, so events
// at the same moment stay in the order they were added: a new one at 1 goes behind both others in
// 0, 1, 1.
void AnimationClip::AddEvent(AnimationEvent e) {
    auto at = std::upper_bound(mEvents.begin(), mEvents.end(), e.time,
                               [](float t, const AnimationEvent& x) { return t < x.time; });
    mEvents.insert(at, std::move(e));
}

std::shared_ptr<AnimationClip> AnimationClip::Parse(const json& doc, const std::string& label,
                                                    std::vector<std::string>* errors) {
    // Callers may pass a null error list; problems are then dropped but the offending parts are
    // still left out.
    auto fail = [&](const std::string& msg) {
        if (errors) errors->push_back(label + ": " + msg);
    };
    if (!doc.is_object()) {
        fail("expected a JSON object");
        return nullptr;
    }
    bool loop = false;
    if (doc.contains("loop")) {
        if (doc["loop"].is_boolean())
            loop = doc["loop"].get<bool>();
        else
            fail("'loop' must be true or false, not " + JsonSnippet(doc["loop"]));
    }
    // The length starts at 0 and is settled at the end, once the curves and events are known.
    auto clip = std::make_shared<AnimationClip>(label, 0.0f, loop);
    float lastTime = 0;

    // A missing list reads as an empty one. The reference keeps the conditional's temporary alive
    // until the function returns.
    const json& curves = doc.contains("curves") ? doc["curves"] : json::array();
    if (!curves.is_array()) fail("'curves' must be a list");
    // The is_array test is repeated in the condition so that a value of the wrong type is reported
    // once and then skipped, not indexed.
    for (size_t ci = 0; curves.is_array() && ci < curves.size(); ++ci) {
        const json& c = curves[ci];
        std::string where = "curve " + std::to_string(ci);
        if (!c.is_object() || !c.contains("property") || !c["property"].is_string() ||
            !c.contains("keys") || !c["keys"].is_array() || c["keys"].empty()) {
            fail(where + ": needs \"property\" and a non-empty \"keys\" list");
            continue;
        }
        std::string prop = c["property"].get<std::string>();
        where += " (" + prop + ")";
        const json& keys = c["keys"];
        if (!keys[0].is_array() || keys[0].size() < 2 || keys[0].size() > 5) {
            fail(where + ": a key is [time, 1 to 4 values]");
            continue;
        }
        // The first key fixes the dimension for the whole curve: [0.5, 0, 1.2, 0] is a time and 3
        // values. The size test above keeps it between 1 and 4.
        int dim = int(keys[0].size()) - 1;
        // The registry owns the property and the curve stores only the pointer, so the entry must
        // not be replaced while a clip uses it.
        const AnimProperty* bound = AnimPropertyRegistry::Find(prop, dim);
        if (!bound) {
            fail(where + ": no animatable property of that name with " + std::to_string(dim) +
                 " values");
            continue;
        }
        CurveInterp interp = bound->discrete ? CurveInterp::Constant : CurveInterp::Linear;
        if (c.contains("interp")) {
            if (!c["interp"].is_string() ||
                !AnimationCurve::ParseInterp(c["interp"].get<std::string>(), interp)) {
                fail(where + ": interp must be \"linear\", \"smooth\" or \"constant\"");
                continue;
            }
            // Flags such as "active" cannot be blended, so a valid "linear" or "smooth" is
            // overridden here; a misspelt interp has already dropped the curve.
            if (bound->discrete) interp = CurveInterp::Constant;
        }
        ClipCurve cc;
        // Checked first because value() throws when the key exists with another type.
        if (c.contains("path") && !c["path"].is_string()) {
            fail(where + ": 'path' must be an object path (a string)");
            continue;
        }
        cc.path = c.value("path", std::string());
        cc.property = bound;
        cc.curve = AnimationCurve(dim, interp, bound->quaternion);
        bool ok = true;
        // Starts far below ordinary key times so the first key passes the order test.
        float prevT = -1e30f;
        for (size_t k = 0; k < keys.size() && ok; ++k) {
            const json& key = keys[k];
            // Room for the time and up to 4 values. The size test on each key comes before the
            // copy, so no more than dim + 1 entries are written.
            float v[5];
            ok = key.is_array() && int(key.size()) == dim + 1;
            for (size_t e = 0; ok && e < key.size(); ++e) {
                // Finiteness is tested after conversion to float: 1e39 is a valid JSON number but
                // becomes infinite as a float.
                ok = key[e].is_number() && std::isfinite(key[e].get<float>());
                if (ok) v[e] = key[e].get<float>();
            }
            if (!ok) {
                fail(where + ", key " + std::to_string(k) + ": expected [time, " +
                     std::to_string(dim) + " numbers]");
            } else if (v[0] < prevT) {
                ok = false;
                fail(where + ", key " + std::to_string(k) + ": keys must be in time order");
            } else {
                // Equal times are allowed and make a step: with keys at 0, 1 and 1, the value
                // jumps at 1.
                prevT = v[0];
                cc.curve.AddKey(v[0], v + 1);
            }
        }
        // One bad key drops the whole curve, and its times do not count towards the clip's length.
        if (!ok) continue;
        lastTime = std::max(lastTime, cc.curve.EndTime());
        clip->mCurves.push_back(std::move(cc));
    }

    const json& events = doc.contains("events") ? doc["events"] : json::array();
    if (!events.is_array()) fail("'events' must be a list");
    for (size_t ei = 0; events.is_array() && ei < events.size(); ++ei) {
        const json& e = events[ei];
        // A missing time counts as 0 and passes. The object test must come first, since value()
        // throws on anything else.
        if (!e.is_object() || !e.contains("function") || !e["function"].is_string() ||
            !e.value("time", json(0)).is_number()) {
            fail("event " + std::to_string(ei) +
                 ": needs \"function\" (a method name) and a numeric \"time\"");
            continue;
        }
        AnimationEvent ev;
        // Negative times are raised to 0, so -0.5 fires at the start. A number too large for a
        // float turns infinite and is refused below.
        ev.time = std::max(0.0f, e.value("time", 0.0f));
        if (!std::isfinite(ev.time)) {
            fail("event " + std::to_string(ei) + ": 'time' out of range");
            continue;
        }
        ev.function = e["function"].get<std::string>();
        // An argument that is not a string is passed as its JSON text, so 5 arrives as "5". The
        // replace handler substitutes invalid UTF-8 instead of letting dump throw.
        if (e.contains("arg"))
            ev.arg = e["arg"].is_string()
                         ? e["arg"].get<std::string>()
                         : e["arg"].dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        lastTime = std::max(lastTime, ev.time);
        clip->AddEvent(std::move(ev));
    }

    if (doc.contains("length")) {
        // Written as !(x >= 0) so that NaN, for which each comparison is false, is refused as
        // well.
        if (!doc["length"].is_number() || !(doc["length"].get<float>() >= 0) ||
            !std::isfinite(doc["length"].get<float>()))
            fail("'length' must be a number >= 0");
        else
            clip->mLength = doc["length"].get<float>();
    } else {
        // Without a length the clip ends at its last key or event: keys up to 0.5 and an event at
        // 1.0 give 1.0.
        clip->mLength = lastTime;
    }
    // Late events are reported but kept, moved to the clip's end. The list stays sorted because
    // they all get the same time: with length 1, events at 0.8, 1.2 and 1.5 become 0.8, 1 and 1.
    for (auto& ev : clip->mEvents)
        if (ev.time > clip->mLength) {
            fail("event '" + ev.function + "' at " + std::to_string(ev.time) +
                 " lies past the clip's length");
            ev.time = clip->mLength;
        }
    return clip;
}

std::shared_ptr<AnimationClip> AnimationClip::LoadFile(const std::filesystem::path& file,
                                                       const std::string& path) {
    auto text = Resources::ReadFile(file);
    if (!text) {
        Log::Error("Animation clip '{}': cannot read {}", path, file.string());
        return nullptr;
    }
    std::string why;
    auto doc = ParseJson(*text, &why, true);
    if (!doc) {
        Log::Error("Animation clip '{}': {} is not valid JSON: {}", path, file.string(), why);
        return nullptr;
    }
    std::vector<std::string> errors;
    // The clip is null only if the document is not an object; other errors are logged and the
    // usable rest is returned. The messages already begin with the clip's path, passed here as the
    // label.
    auto clip = Parse(*doc, path, &errors);
    for (auto& e : errors) Log::Error("Animation clip {}", e);
    return clip;
}

}  // namespace eng
