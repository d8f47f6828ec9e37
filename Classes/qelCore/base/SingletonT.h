#pragma once
// fw::SingletonT<T>::getInstance(): one process-wide T, made on first use and destroyed at exit.
// T needs a constructor the template can reach (public, or a friend declaration of SingletonT<T>).
namespace fw {

template <class T>
class SingletonT {
public:
    static T& getInstance() {
        static T instance;
        return instance;
    }
    SingletonT(const SingletonT&) = delete;
    SingletonT& operator=(const SingletonT&) = delete;

protected:
    SingletonT() = default;
    ~SingletonT() = default;
};

}  // namespace fw
