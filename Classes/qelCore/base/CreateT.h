#pragma once
// The framework's create helpers for node classes.
//
// CreateSimpleT<T, Base> derives from Base and gives T a static create(): a new T, its init(), then
// autoreleased (deleted and null when init fails). CreateT<T, Base> is the same, named for a framework
// base that already has its own create helper (T's create() hides the base's).
#include "engine/base/Ref.h"

namespace fw {

template <class T, class Base>
class CreateSimpleT : public Base {
public:
    using Base::Base;
    static T* create() {
        return engine::createInit(new T(), [](T& t) { return t.init(); });
    }
};

template <class T, class Base>
using CreateT = CreateSimpleT<T, Base>;

}  // namespace fw
