/*
 * Builds an animator controller from a JSON document, resolving the names in it to indices that
 * the animator uses at run time. Parse reads the parameters first, then the state names, then the
 * details of each state, since transitions and conditions can only be resolved once both lists
 * stand. It is lenient: a faulty part is reported and dropped or left at its default, and only a
 * document without a usable "states" list gives null. LoadFile reads the text, hands it to Parse
 * and logs what was reported.
 */
#include "engine/anim/AnimatorController.h"

#include <cmath>

#include "engine/anim/StateBehaviour.h"
#include "engine/core/Log.h"
#include "engine/data/FieldIO.h"
#include "engine/data/JsonText.h"
#include "engine/data/Resources.h"

namespace eng {

using nlohmann::json;

// Gives the first match or -1, so of two states with the same name only the earlier can be reached
// by name.
int AnimatorController::FindState(std::string_view name) const {
    for (size_t i = 0; i < mStates.size(); ++i)
        if (mStates[i].name == name) return int(i);
    return -1;
}

int AnimatorController::FindParameter(std::string_view name) const {
    for (size_t i = 0; i < mParams.size(); ++i)
        if (mParams[i].name == name) return int(i);
    return -1;
}

namespace {

// Matches the exact lower-case words; on failure the output is left untouched.
bool ParseParamType(const std::string& s, AnimParamType& t) {
    if (s == "float")
        t = AnimParamType::Float;
    else if (s == "int")
        t = AnimParamType::Int;
    else if (s == "bool")
        t = AnimParamType::Bool;
    else if (s == "trigger")
        t = AnimParamType::Trigger;
    else
        return false;
    return true;
}

bool ParseOp(const std::string& s, AnimCondOp& op) {
    if (s == "true")
        op = AnimCondOp::True;
    else if (s == "false")
        op = AnimCondOp::False;
    else if (s == ">")
        op = AnimCondOp::Greater;
    else if (s == "<")
        op = AnimCondOp::Less;
    else if (s == "==")
        op = AnimCondOp::Equals;
    else if (s == "!=")
        op = AnimCondOp::NotEqual;
    else
        return false;
    return true;
}

}  // namespace

std::shared_ptr<AnimatorController> AnimatorController::Parse(const json& doc,
                                                              const std::string& label,
                                                              std::vector<std::string>* errors) {
    // Reporting is optional: with a null list the same parts are dropped, just without a message.
    auto fail = [&](const std::string& msg) {
        if (errors) errors->push_back(label + ": " + msg);
    };
    // Optional settings of the wrong type are reported and keep their default.
    auto optBool = [&](const json& o, const char* key, bool def, const std::string& where) {
        if (!o.contains(key)) return def;
        if (o[key].is_boolean()) return o[key].get<bool>();
        fail(where + ": '" + key + "' must be true or false");
        return def;
    };
    auto optFloat = [&](const json& o, const char* key, float def, const std::string& where) {
        if (!o.contains(key)) return def;
        // The check runs on the value narrowed to float, so a number that does not fit a float is
        // turned down like one of the wrong type.
        if (o[key].is_number() && std::isfinite(o[key].get<float>())) return o[key].get<float>();
        fail(where + ": '" + key + "' must be a number");
        return def;
    };
    if (!doc.is_object() || !doc.contains("states") || !doc["states"].is_array() ||
        doc["states"].empty()) {
        fail("expected an object with a non-empty \"states\" list");
        return nullptr;
    }
    auto ctl = std::make_shared<AnimatorController>();
    ctl->mName = label;

    // Parameters.
    if (doc.contains("parameters")) {
        const json& ps = doc["parameters"];
        for (size_t i = 0; ps.is_array() && i < ps.size(); ++i) {
            const json& p = ps[i];
            AnimParamDef def;
            if (!p.is_object() || !p.contains("name") || !p["name"].is_string() ||
                !p.contains("type") || !p["type"].is_string() ||
                !ParseParamType(p["type"].get<std::string>(), def.type)) {
                fail("parameter " + std::to_string(i) + " " + JsonSnippet(p) +
                     ": needs \"name\" and \"type\" (float, int, bool, trigger)");
                continue;
            }
            def.name = p["name"].get<std::string>();
            if (p.contains("default")) {
                const json& d = p["default"];
                // Bools and numbers are accepted for each parameter type, with true stored as 1. A
                // bad default is reported, but the parameter itself is kept.
                if (d.is_boolean())
                    def.defaultValue = d.get<bool>() ? 1.0f : 0.0f;
                else if (d.is_number() && std::isfinite(d.get<float>()))
                    def.defaultValue = d.get<float>();
                else
                    fail("parameter '" + def.name + "': default must be a number or a bool");
            }
            // The first declaration stays. Adding a second would leave an entry that FindParameter
            // cannot reach.
            if (ctl->FindParameter(def.name) >= 0)
                fail("parameter '" + def.name + "' is declared twice");
            else
                ctl->mParams.push_back(def);
        }
        if (!ps.is_array()) fail("'parameters' must be a list");
    }

    // States (names first, so transitions may point forward).
    const json& states = doc["states"];
    for (size_t i = 0; i < states.size(); ++i) {
        const json& s = states[i];
        AnimStateDef st;
        if (!s.is_object() || !s.contains("name") || !s["name"].is_string()) {
            fail("state " + std::to_string(i) + ": needs a \"name\"");
            // A nameless entry still gets a state, because the second pass pairs states[i] with
            // mStates[i]; skipping one would shift the ones after it. Duplicates are kept for the
            // same reason.
            st.name = "#" + std::to_string(i);
        } else {
            st.name = s["name"].get<std::string>();
        }
        if (ctl->FindState(st.name) >= 0) fail("state '" + st.name + "' is declared twice");
        ctl->mStates.push_back(std::move(st));
    }

    // Fills one transition, or returns false so that the caller drops it whole. Leaving out just a
    // bad condition would let the transition fire when it should not, as the conditions must all
    // hold. Optional settings of the wrong type only fall back to their defaults.
    auto parseTransition = [&](const json& t, const std::string& where,
                               AnimTransition& out) -> bool {
        if (!t.is_object() || !t.contains("to") || !t["to"].is_string()) {
            fail(where + ": needs \"to\" (a state name)");
            return false;
        }
        std::string to = t["to"].get<std::string>();
        out.to = ctl->FindState(to);
        if (out.to < 0) {
            fail(where + ": no state named '" + to + "'");
            return false;
        }
        out.hasExitTime = optBool(t, "hasExitTime", false, where);
        // In normalised time, so the default of 1 is the end of the first pass.
        out.exitTime = optFloat(t, "exitTime", 1.0f, where);
        // A negative duration becomes 0, which the animator plays as a cut.
        out.duration = std::max(0.0f, optFloat(t, "duration", 0.0f, where));
        out.offset = optFloat(t, "offset", 0.0f, where);
        out.canTransitionToSelf = optBool(t, "canTransitionToSelf", false, where);
        const json& conds = t.contains("conditions") ? t["conditions"] : json::array();
        for (size_t c = 0; conds.is_array() && c < conds.size(); ++c) {
            const json& cj = conds[c];
            std::string cw = where + ", condition " + std::to_string(c);
            AnimCondition cond;
            if (!cj.is_object() || !cj.contains("param") || !cj["param"].is_string() ||
                !cj.contains("op") || !cj["op"].is_string() ||
                !ParseOp(cj["op"].get<std::string>(), cond.op)) {
                fail(cw + ": needs \"param\" and \"op\" (true, false, >, <, ==, !=)");
                return false;
            }
            std::string pname = cj["param"].get<std::string>();
            cond.param = ctl->FindParameter(pname);
            if (cond.param < 0) {
                fail(cw + ": no parameter named '" + pname + "'");
                return false;
            }
            AnimParamType pt = ctl->mParams[size_t(cond.param)].type;
            bool boolish = pt == AnimParamType::Bool || pt == AnimParamType::Trigger;
            bool boolOp = cond.op == AnimCondOp::True || cond.op == AnimCondOp::False;
            // Bools and triggers take only true and false, numbers only the comparisons, and
            // floats no equality. So ">" on a bool and "true" on an int are refused, while "=="
            // passes for an int but not for a float.
            if (boolish != boolOp ||
                (pt == AnimParamType::Float &&
                 (cond.op == AnimCondOp::Equals || cond.op == AnimCondOp::NotEqual))) {
                fail(cw + ": op '" + cj["op"].get<std::string>() +
                     "' does not apply to parameter '" + pname + "'");
                return false;
            }
            if (!boolOp) {
                if (!cj.contains("value") || !cj["value"].is_number() ||
                    !std::isfinite(cj["value"].get<float>())) {
                    fail(cw + ": needs a numeric \"value\"");
                    return false;
                }
                cond.value = cj["value"].get<float>();
            }
            out.conditions.push_back(cond);
        }
        // Without this the transition would be taken as having no conditions, which counts as
        // holding.
        if (!conds.is_array()) {
            fail(where + ": 'conditions' must be a list");
            return false;
        }
        return true;
    };

    // Second pass, with all state names known. An entry that is not an object keeps the plain
    // state made for it above.
    for (size_t i = 0; i < states.size(); ++i) {
        const json& s = states[i];
        if (!s.is_object()) continue;
        AnimStateDef& st = ctl->mStates[i];
        std::string where = "state '" + st.name + "'";
        st.speed = optFloat(s, "speed", 1.0f, where);
        if (s.contains("clip")) {
            const json& c = s["clip"];
            if (c.is_string()) {
                st.clipPath = c.get<std::string>();
                st.clip = Resources::Load<AnimationClip>(st.clipPath);
                // The state stays without its clip: it takes its length from "length" below and
                // still runs its transitions and behaviours.
                if (!st.clip) fail(where + ": clip '" + st.clipPath + "' not found");
            } else if (c.is_object()) {
                st.clip = AnimationClip::Parse(c, label + "/" + st.name, errors);
            } else if (!c.is_null()) {
                fail(where + ": clip must be a resource path or a clip object");
            }
        }
        if (st.clip) {
            // A clip sets the length, and "length" in the document is then not read. The clip's
            // loop flag is just the default for the state's own "loop".
            st.length = st.clip->Length();
            st.loop = st.clip->Loop();
        } else {
            // Defaults to 1 second. A length of 0 makes the normalised time 1 from the start, so
            // an exit time of 1 is reached at once.
            st.length = std::max(0.0f, optFloat(s, "length", 1.0f, where));
        }
        st.loop = optBool(s, "loop", st.loop, where);
        const json& ts = s.contains("transitions") ? s["transitions"] : json::array();
        for (size_t t = 0; ts.is_array() && t < ts.size(); ++t) {
            AnimTransition tr;
            if (parseTransition(ts[t], where + ", transition " + std::to_string(t), tr))
                st.transitions.push_back(std::move(tr));
        }
        const json& bs = s.contains("behaviours") ? s["behaviours"] : json::array();
        for (size_t b = 0; bs.is_array() && b < bs.size(); ++b) {
            const json& bj = bs[b];
            std::string bw = where + ", behaviour " + std::to_string(b);
            if (!bj.is_object() || !bj.contains("type") || !bj["type"].is_string()) {
                fail(bw + ": needs a \"type\"");
                continue;
            }
            AnimBehaviourDesc desc;
            desc.type = bj["type"].get<std::string>();
            // A throwaway instance, used to check the type and its fields. Only the description is
            // stored, as each animator creates its own instances in SetController.
            auto probe = StateBehaviourRegistry::Create(desc.type);
            if (!probe) {
                fail(bw + ": unknown behaviour type '" + desc.type + "'");
                continue;
            }
            desc.fields = json::object();
            for (auto it = bj.begin(); it != bj.end(); ++it)
                if (it.key() != "type") desc.fields[it.key()] = it.value();
            // Check the fields once here, with the same reader the animators use.
            std::vector<std::string> fieldErrors;
            JsonFieldReader reader(desc.fields, label + ", " + bw, &fieldErrors, nullptr);
            probe->Reflect(reader);
            // Writing the probe out gives the field names the type has, so a misspelt key in the
            // document is caught as well as a value the reader refuses.
            JsonFieldWriter names;
            probe->Reflect(names);
            for (auto it = desc.fields.begin(); it != desc.fields.end(); ++it)
                if (!names.out.contains(it.key()))
                    fieldErrors.push_back(label + ", " + bw + ": " + desc.type + " has no field '" +
                                          it.key() + "'");
            // Kept apart from the caller's list, which may be null, so a faulty behaviour is
            // dropped even when nobody collects messages.
            if (!fieldErrors.empty()) {
                if (errors) errors->insert(errors->end(), fieldErrors.begin(), fieldErrors.end());
                continue;
            }
            st.behaviours.push_back(std::move(desc));
        }
    }

    if (doc.contains("anyState")) {
        const json& as = doc["anyState"];
        for (size_t t = 0; as.is_array() && t < as.size(); ++t) {
            AnimTransition tr;
            std::string where = "any-state transition " + std::to_string(t);
            if (!parseTransition(as[t], where, tr)) continue;
            // The animator does not look at the exit time of any-state transitions, so conditions
            // are the only thing holding them back.
            if (tr.conditions.empty()) {
                fail(where + ": needs at least one condition (it would fire every frame)");
                continue;
            }
            ctl->mAnyState.push_back(std::move(tr));
        }
    }

    if (doc.contains("defaultState")) {
        const json& dj = doc["defaultState"];
        // A value that is not a string is shown as a snippet in the message. When the name is not
        // found, mDefault keeps its initial value.
        std::string d = dj.is_string() ? dj.get<std::string>() : JsonSnippet(dj);
        int idx = dj.is_string() ? ctl->FindState(d) : -1;
        if (idx < 0)
            fail("defaultState '" + d + "' is not a state");
        else
            ctl->mDefault = idx;
    }
    return ctl;
}

std::shared_ptr<AnimatorController> AnimatorController::LoadFile(const std::filesystem::path& file,
                                                                 const std::string& path) {
    auto text = Resources::ReadFile(file);
    if (!text) {
        Log::Error("Animator controller '{}': cannot read {}", path, file.string());
        return nullptr;
    }
    std::string why;
    auto doc = ParseJson(*text, &why, true);
    if (!doc) {
        Log::Error("Animator controller '{}': {} is not valid JSON: {}", path, file.string(), why);
        return nullptr;
    }
    std::vector<std::string> errors;
    // The resource path becomes the controller's name, which AnimatorControllerRef::Set later uses
    // as its path. A controller with reported errors is still returned, without the parts that
    // were dropped.
    auto ctl = Parse(*doc, path, &errors);
    for (auto& e : errors) Log::Error("Animator controller {}", e);
    return ctl;
}

}  // namespace eng
