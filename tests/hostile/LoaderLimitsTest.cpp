// Broken and hostile data files: each is refused with a line naming the file, the object
// path and the field, and nothing throws or runs out of stack.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/AnimationClip.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/Log.h"
#include "engine/data/JsonText.h"
#include "engine/data/Resources.h"
#include "engine/data/Template.h"
#include "engine/platform/RemoteSettings.h"
#include "engine/render/Mesh.h"

using namespace eng;

namespace {

// Feeds broken or oversized JSON text to the template, JSON, remote settings, animation and mesh
// loaders and checks both the result and the message. The fixture points the process-wide assets
// root at the test data before each test and puts the old one back afterwards, because template
// names such as Loops/Leaf are looked up there. Rows of bad input are run in a loop, and the
// expected texts are searched for in the loader's error list, the captured log or both.
class LoaderLimitsTest : public ::testing::Test {
protected:
    void SetUp() override {
        mOldRoot = Resources::AssetsRoot();
        Resources::SetAssetsRoot(CRUMBLE_TEST_DATA);
    }
    void TearDown() override { Resources::SetAssetsRoot(mOldRoot); }

    // Ends every entry with a newline, so an expected text without one can only match inside a
    // single entry, not across two.
    static std::string Joined(const std::vector<std::string>& lines) {
        std::string all;
        for (auto& l : lines) all += l + "\n";
        return all;
    }

private:
    std::filesystem::path mOldRoot;
};

// Builds the nesting with loops, so the test itself needs no deep recursion: Nested("[", "]", 3)
// gives "[[[]]]". The depth must not be negative, because the cast to size_t would turn it into a
// huge reserve size.
std::string Nested(const std::string& open, const std::string& close, int depth,
                   const std::string& inner = "") {
    std::string s;
    s.reserve((open.size() + close.size()) * size_t(depth) + inner.size());
    for (int i = 0; i < depth; ++i) s += open;
    s += inner;
    for (int i = 0; i < depth; ++i) s += close;
    return s;
}

// One row: the text is parsed under the name case.json, and "what" only labels a failure.
struct TemplateCase {
    const char* what;
    std::string text;
    std::vector<std::string> expected;  // every one appears in one error line
};

TEST_F(LoaderLimitsTest, BrokenTemplatesAreRefusedWithFileObjectAndField) {
    // The number rows fail at different stages. 1e999 overflows even a double, so the JSON parser
    // refuses the text. 1e300 fits a double but not a float (about 3.4e38), and 99999999999 is
    // above the int limit 2147483647, so those two are caught at the field. In the 20,000 objects
    // row each object adds a brace and a bracket, about 40,000 levels against the limit of 128.
    const std::vector<TemplateCase> cases = {
        {"number out of range",
         R"({"objects": [{"name": "Far", "position": [1e999, 0, 0]}]})",
         {"case.json: not valid JSON: number overflow parsing '1e999'"}},
        {"float field beyond a float",
         R"({"objects": [{"name": "Cam", "components": [{"type": "FreeLookCamera", "bottomHeight": 1e300}]}]})",
         {"case.json: Cam FreeLookCamera, field 'bottomHeight': number out of range"}},
        {"int field beyond an int",
         R"({"objects": [{"name": "Cam", "components": [{"type": "Text", "minSize": 99999999999}]}]})",
         {"case.json: Cam Text, field 'minSize': integer out of range"}},
        {"set of null",
         R"({"objects": [{"name": "L", "children": [{"template": "Loops/Leaf", "set": {"Light": null}}]}]})",
         {"case.json: L/Leaf Light: \"set\" needs an object of fields, not null"}},
        {"set of a number",
         R"({"objects": [{"name": "L", "children": [{"template": "Loops/Leaf", "set": {"Light": 5}}]}]})",
         {"L/Leaf Light: \"set\" needs an object of fields, not 5"}},
        {"reference path not a string",
         R"({"objects": [{"id": 1, "name": "A", "components": [{"type": "FreeLookCamera", "target": {"ref": 1, "path": 5}}]}]})",
         {"case.json: A FreeLookCamera, field 'target': 'path' of a reference must be a string"}},
        {"reference to a missing id",
         R"({"objects": [{"id": 1, "name": "A", "components": [{"type": "FreeLookCamera", "target": {"ref": 40}}]}]})",
         {"field 'target': no object with id 40 in this file"}},
        {"20,000 objects deep",
         "{\"objects\": [" + Nested("{\"name\": \"n\", \"children\": [", "]}", 20000) + "]}",
         {"case.json: not valid JSON: nested deeper than 128 levels"}},
        {"200,000 arrays deep in a field",
         "{\"objects\": [{\"name\": \"A\", \"components\": [{\"type\": \"FreeLookCamera\", "
         "\"target\": " +
             Nested("[", "]", 200000) + "}]}]}",
         {"nested deeper than 128 levels"}},
        {"template that includes itself",
         R"({"objects": [{"template": "Loops/Self"}]})",
         {"Loops/Self.json: Self/Loops/Self: template 'Loops/Self' includes itself (Loops/Self -> "
          "Loops/Self)",
          "case.json: Loops/Self: template 'Loops/Self' is missing or broken"}},
        {"templates including each other",
         R"({"objects": [{"template": "Loops/A"}]})",
         {"template 'Loops/A' includes itself (Loops/A -> Loops/B -> Loops/A)"}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Start every row with an empty cache, so that none depends on what an earlier row loaded;
        // Loops/Leaf, for one, is used by two rows.
        Resources::ClearCache();
        std::vector<std::string> errors;
        // A new capture for each row, opened before the parse, keeps one row's messages from
        // satisfying the next.
        LogCapture log;
        EXPECT_EQ(Template::Parse(c.text, "case.json", &errors), nullptr);
        // Search both outputs together, since a row may expect a message about the included file
        // (Loops/Self.json) as well as one about case.json.
        std::string all = Joined(errors) + Joined(log.Lines());
        for (auto& e : c.expected)
            EXPECT_NE(all.find(e), std::string::npos) << e << "\nin:\n" << all;
    }
}

// Guards the cycle check from the other side: one that remembered every template opened so far,
// instead of the chain now being opened, would refuse a plain repeat.
TEST_F(LoaderLimitsTest, ATemplateNestedTwiceSideBySideIsNoCycle) {
    std::vector<std::string> errors;
    auto t = Template::Parse(R"({"objects": [{"template": "Loops/Twice"}]})", "case.json", &errors);
    EXPECT_NE(t, nullptr) << Joined(errors);
}

TEST_F(LoaderLimitsTest, JsonDepthCountsOutsideStringsOnly) {
    // The outer object and the two arrays of "b" make 3; the eight brackets inside the string do
    // not count.
    EXPECT_EQ(JsonNestingDepth(R"({"a": "[[[[{{{{", "b": [[1]]})"), 3);
    // The escaped quote must not end the string. If it did, the three brackets after it would
    // count and the depth would be 4 instead of 2.
    EXPECT_EQ(JsonNestingDepth(R"(["\"[[[", [2]])"), 2);
    // Checks both sides of the limit: exactly MAX_JSON_DEPTH levels parse, one more is refused.
    EXPECT_TRUE(ParseJson(Nested("[", "]", MAX_JSON_DEPTH)));
    std::string why;
    EXPECT_FALSE(ParseJson(Nested("[", "]", MAX_JSON_DEPTH + 1), &why));
    EXPECT_EQ(why, "nested deeper than 128 levels");
    EXPECT_FALSE(ParseJson("[1e999]", &why));
    EXPECT_EQ(why, "number overflow parsing '1e999'");
    EXPECT_FALSE(ParseJson("[1,\n 2", &why));
    // The second line holds a space and the 2, so the input ends at column 3. Only the start of
    // the message is compared; the parser's own wording after it may vary.
    EXPECT_EQ(why.rfind("line 2, column 3:", 0), 0u) << why;
    // Log snippets of values with bytes that are not UTF-8 replace them instead of throwing.
    EXPECT_EQ(JsonSnippet(nlohmann::json("a\xff")), "\"a\xEF\xBF\xBD\"");
}

TEST_F(LoaderLimitsTest, RemoteSettingsRefuseDeepValuesAndLogOddOnesShortly) {
    LogCapture log;
    EXPECT_FALSE(RemoteSettings::LoadJson("{\"CanAdsByRemote\": " + Nested("[", "]", 200000) + "}",
                                          "deep.json"));
    EXPECT_TRUE(log.Contains("deep.json is not valid JSON (nested deeper than 128 levels)"));
    // Odd values do not make the load fail; each getter deals with its own value when asked. The
    // reads below need this load, hence the ASSERT.
    ASSERT_TRUE(
        RemoteSettings::LoadJson(R"({"CanAdsByRemote": [[[true]]], "a": 1e300})", "odd.json"));
    // An array is no bool, so the fallback comes back. The log check below tells that apart from a
    // true dug out of the array.
    EXPECT_TRUE(RemoteSettings::GetBool("CanAdsByRemote", true));
    // 1e300 is valid JSON but beyond a float, so the fallback 0.5 is returned.
    EXPECT_EQ(RemoteSettings::GetFloat("a", 0.5f), 0.5f);
    EXPECT_TRUE(log.Contains("'CanAdsByRemote' in odd.json is array ([[[true]]]), not a bool"));
    // The settings are static and the fixture does not reset them, so they would otherwise reach
    // later tests in this process.
    RemoteSettings::Clear();
}

TEST_F(LoaderLimitsTest, AnimationClipsAndControllersReportWrongTypes) {
    // One row; isClip chooses the parser, and with it the "clip" or "ctl" name that messages start
    // with.
    struct Case {
        const char* text;
        bool isClip;
        std::vector<std::string> expected;
    };
    // Each text holds several mistakes and all must be reported, so a parser that stopped at the
    // first would fail here. Numbers do not pass as bools ('loop' 0 or 1), and 1e39 is just past
    // the largest float.
    const std::vector<Case> cases = {
        {R"({"loop": 0, "curves": [{"property": "localScale", "path": 5, "keys": [[0, 1, 2, 3]]}]})",
         true,
         {"clip: 'loop' must be true or false, not 0",
          "curve 0 (localScale): 'path' must be an object path"}},
        {R"({"length": 1e39, "events": [{"function": "F", "time": 1e39}]})",
         true,
         {"clip: 'length' must be a number >= 0", "event 0: 'time' out of range"}},
        {R"({"parameters": [{"name": "p", "type": "float", "default": "x"}],
            "states": [{"name": "A", "speed": "fast", "loop": 1,
                        "transitions": [{"to": "A", "hasExitTime": 1, "exitTime": "x"}]}],
            "defaultState": 3})",
         false,
         {"ctl: parameter 'p': default must be a number or a bool",
          "ctl: state 'A': 'speed' must be a number",
          "ctl: state 'A': 'loop' must be true or false",
          "state 'A', transition 0: 'hasExitTime' must be true or false",
          "state 'A', transition 0: 'exitTime' must be a number",
          "defaultState '3' is not a state"}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto doc = ParseJson(c.text);
        // The document is dereferenced below, so a text that does not parse has to end the test
        // here.
        ASSERT_TRUE(doc);
        std::vector<std::string> errors;
        if (c.isClip)
            AnimationClip::Parse(*doc, "clip", &errors);
        else
            AnimatorController::Parse(*doc, "ctl", &errors);
        std::string all = Joined(errors);
        for (auto& e : c.expected)
            EXPECT_NE(all.find(e), std::string::npos) << e << "\nin:\n" << all;
    }
}

TEST_F(LoaderLimitsTest, MeshIndicesOutOfRangeAreRefused) {
    // One row; "extra" is pasted straight after the index array, so it is either empty or begins
    // with a comma.
    struct Case {
        const char* indices;
        const char* extra;
        bool loads;
        const char* expected;
    };
    // With three vertices the valid indices are 0 to 2, and a bad one refuses the whole mesh. Bad
    // bone indices or sub-meshes cost only that part, and the mesh still loads. Bones come four to
    // a vertex, so the 300 in fifth place belongs to vertex 1.
    const std::vector<Case> cases = {
        {"[0, 1, -2]", "", false, "index -2 out of range (vertices: 3)"},
        {"[0, 1, 1e30]", "", false, "index 1e+30 out of range (vertices: 3)"},
        {"[0, 1, 1.5]", "", false, "index 1.5 out of range"},
        {"[0, 1, 2]",
         R"(, "boneIndices": [0,0,0,0, 300,0,0,0, 0,0,0,0], "boneWeights": [1,0,0,0, 1,0,0,0, 1,0,0,0])",
         true, "bone index 300 at vertex 1 is not 0 to 255; the mesh is not skinned"},
        {"[0, 1, 2]", R"(, "subMeshes": [[-1, 3], [1e30, 1e30], [0, 3]])", true,
         "sub-mesh [-1, 3] beyond the indices"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.indices + std::string(c.extra));
        LogCapture log;
        auto mesh =
            Mesh::ParseJson(std::string(R"({"positions": [0,0,0, 1,0,0, 0,1,0], "indices": )") +
                                c.indices + c.extra + "}",
                            "m.json");
        EXPECT_EQ(mesh != nullptr, c.loads);
        EXPECT_TRUE(log.Contains(std::string("Mesh: m.json: ") + c.expected))
            << Joined(log.Lines());
        if (mesh) {
            // Holds for both rows that load: one gives no bone data, the other has its bone data
            // dropped as a whole.
            EXPECT_TRUE(mesh->boneIndices.empty());
            // Whatever sub-meshes remain must end within the index list; [0, 3] ends at 3, exactly
            // the number of indices.
            for (auto& s : mesh->subMeshes)
                EXPECT_LE(size_t(s.start) + s.count, mesh->indices.size());
        }
    }
}

}  // namespace
