#pragma once
// One object of T for the whole program.
// - A class that makes its own instance (a public `static T& getInstance()` or `static T* getInstance()`,
//   for example one that tests can reset) is reached through it: fw::SingletonT<T>::getInstance() and
//   T::getInstance() are always the same object. Such a getInstance must not call SingletonT<T> itself.
// - Otherwise (and for a class that derives from SingletonT<T>) the object is made on first use and kept
//   until the process ends (never destroyed, so nothing depends on the order in which statics go at exit).
#include <cstdio>
#include <cstdlib>
#include <type_traits>

namespace fw {

template <class T>
class SingletonT;

namespace singleton_detail {

template <class T, class = void>
struct HasOwnInstance : std::false_type {};
template <class T>
struct HasOwnInstance<T, std::void_t<decltype(T::getInstance())>>
    : std::bool_constant<!std::is_base_of_v<SingletonT<T>, T>> {};

template <class T>
T& deref(T& object) {
    return object;
}
template <class T>
T& deref(T* object) {
    return *object;
}

}  // namespace singleton_detail

template <class T>
class SingletonT {
public:
    static T& getInstance() {
        if constexpr (singleton_detail::HasOwnInstance<T>::value) {
            // A getInstance built on SingletonT<T> would come back here for ever: stop at once, loudly.
            static bool inside = false;
            if (inside) {
                std::fprintf(stderr, "fw::SingletonT: a getInstance() calls fw::SingletonT of its own class; "
                                     "let it keep its own instance\n");
                std::abort();
            }
            inside = true;
            T& object = singleton_detail::deref<T>(T::getInstance());
            inside = false;
            return object;
        } else {
            static T* instance = new T();
            return *instance;
        }
    }
};

}  // namespace fw
