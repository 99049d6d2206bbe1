#pragma once
// A shared library opened on its first use instead of at start: the transfer and crypto
// libraries (and the dozen TLS, Kerberos and LDAP libraries under them) cost a few MB
// resident and their relocations at every launch, yet most sessions never go online.
//
// Callers keep a table of function pointers filled by `Bind`; a library or symbol that is
// missing leaves the table unusable (logged once) and the feature reports itself failed.

#include <initializer_list>
#include <string>
#include <vector>

namespace eng {

class LazyLibrary {
public:
    // `names`: sonames to try in turn ("libcurl.so.4").
    explicit LazyLibrary(std::initializer_list<const char*> names)
        : mNames(names.begin(), names.end()) {}
    LazyLibrary(const LazyLibrary&) = delete;
    LazyLibrary& operator=(const LazyLibrary&) = delete;

    // Opens the library (once; thread-safe) and looks `symbol` up; nullptr when either fails.
    void* Symbol(const char* symbol);
    // Fills `fn` with `symbol`; false (logged) when missing.
    template <class Fn>
    bool Bind(Fn& fn, const char* symbol) {
        fn = reinterpret_cast<Fn>(Symbol(symbol));
        return fn != nullptr;
    }
    bool IsLoaded() const { return mHandle != nullptr; }

private:
    bool Open();

    std::vector<std::string> mNames;
    void* mHandle = nullptr;
    bool mTried = false;
};

}  // namespace eng
