#pragma once
// One object of T for the whole program, made on first use and kept until the process ends (never
// destroyed, so nothing depends on the order in which statics go at exit).
namespace fw {

template <class T>
class SingletonT {
public:
    static T& getInstance() {
        static T* instance = new T();
        return *instance;
    }
};

}  // namespace fw
