#pragma once
// Objects as XML, for TolvaUtils' XML files. A type lists its public data once, by name, and
// names its root element:
//
//   struct Scores {
//       static constexpr const char* XML_TYPE = "Scores";
//       int best = 0;
//       std::string player;
//       std::vector<int> stars;
//       template <class A> void XmlFields(A& a) { a("best", best); a("player", player); a("stars",
//       stars); }
//   };
//
// Fields may be bool, integers, float, double, std::string, nested types with XmlFields and
// std::vector of any of these. Numbers are written so that they read back exactly. Reading
// leaves a field that the file lacks at its default; a value that does not parse fails the
// whole read.

#include <pugixml.hpp>

#include <charconv>
#include <cstdio>
#include <string>
#include <type_traits>
#include <vector>

namespace crumble::xml {

template <class T>
concept XmlObject = requires(T t) {
    { T::XML_TYPE } -> std::convertible_to<const char*>;
};

template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};

class Writer {
public:
    explicit Writer(pugi::xml_node node) : mNode(node) {}

    template <class V>
    void operator()(const char* name, const V& v) {
        Write(mNode.append_child(name), v);
    }

    template <class V>
    static void Write(pugi::xml_node node, const V& v) {
        if constexpr (std::is_same_v<V, bool>) {
            node.text().set(v ? "true" : "false");
        } else if constexpr (std::is_integral_v<V>) {
            node.text().set(std::to_string(v).c_str());
        } else if constexpr (std::is_floating_point_v<V>) {
            char buf[40];
            std::snprintf(buf, sizeof buf, std::is_same_v<V, float> ? "%.9g" : "%.17g", double(v));
            node.text().set(buf);
        } else if constexpr (std::is_same_v<V, std::string>) {
            node.text().set(v.c_str());
        } else if constexpr (IsVector<V>::value) {
            for (const auto& item : v) Write(node.append_child("item"), item);
        } else {
            Writer w(node);
            const_cast<V&>(v).XmlFields(w);  // the field list is shared with reading
        }
    }

private:
    pugi::xml_node mNode;
};

class Reader {
public:
    Reader(pugi::xml_node node, std::string& error) : mNode(node), mError(error) {}

    template <class V>
    void operator()(const char* name, V& v) {
        pugi::xml_node child = mNode.child(name);
        if (child) Read(child, v, mError);
    }

    template <class V>
    static void Read(pugi::xml_node node, V& v, std::string& error) {
        std::string text = node.text().as_string();
        auto fail = [&] {
            if (error.empty())
                error = std::string("bad value '") + text + "' in <" + node.name() + ">";
        };
        if constexpr (std::is_same_v<V, bool>) {
            if (text == "true")
                v = true;
            else if (text == "false")
                v = false;
            else
                fail();
        } else if constexpr (std::is_arithmetic_v<V>) {
            V parsed{};
            auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), parsed);
            if (ec != std::errc() || end != text.data() + text.size())
                fail();
            else
                v = parsed;
        } else if constexpr (std::is_same_v<V, std::string>) {
            v = text;
        } else if constexpr (IsVector<V>::value) {
            v.clear();
            for (pugi::xml_node item : node.children("item")) {
                typename V::value_type value{};
                Read(item, value, error);
                v.push_back(std::move(value));
            }
        } else {
            Reader r(node, error);
            v.XmlFields(r);
        }
    }

private:
    pugi::xml_node mNode;
    std::string& mError;
};

// The object as an XML document with root element T::XML_TYPE.
template <XmlObject T>
void ToDocument(const T& obj, pugi::xml_document& doc) {
    pugi::xml_node decl = doc.prepend_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "utf-8";
    Writer::Write(doc.append_child(T::XML_TYPE), obj);
}

// False with `error` set when the root is not T's or a value does not parse.
template <XmlObject T>
bool FromDocument(const pugi::xml_document& doc, T& obj, std::string& error) {
    pugi::xml_node root = doc.child(T::XML_TYPE);
    if (!root) {
        error = std::string("no <") + T::XML_TYPE + "> root element";
        return false;
    }
    Reader::Read(root, obj, error);
    return error.empty();
}

}  // namespace crumble::xml
