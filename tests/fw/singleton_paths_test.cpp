// Every framework manager has one instance: fw::SingletonT<T>::getInstance() and T::getInstance() reach
// the same object. (Two objects meant that code taking the SingletonT path read a second, empty manager,
// for example an action table or particle data that were never loaded.)
#include <gtest/gtest.h>

#include "qelCore/action/TavoActionCreater.h"
#include "qelCore/action/TavoActionDataManager.h"
#include "qelCore/base/SingletonT.h"
#include "qelCore/component/editorData/EditorDataManager.h"
#include "qelCore/config/GlobleConfig.h"
#include "qelCore/i18n/MultiLanguageManager.h"
#include "qelCore/online/ServerFunction.h"
#include "qelCore/particle/ExtendParticleDataManager.h"
#include "qelCore/particle/ParticleDataManager.h"
#include "qelCore/shader/ShaderManager.h"
#include "qelCore/sound/SoundManager.h"
#include "qelCore/teach/TeachManager.h"
#include "qelCore/ui/UIManager.h"

namespace {

template <class T>
void expectOneInstance(const char* name) {
    EXPECT_EQ(&fw::SingletonT<T>::getInstance(), &T::getInstance()) << name;
}

// A class without a getInstance of its own is made once by SingletonT.
struct PlainService {
    int value = 0;
};

TEST(SingletonPaths, BothPathsReachTheOneManager) {
    expectOneInstance<fw::TavoActionDataManager>("TavoActionDataManager");
    expectOneInstance<fw::ExtendParticleDataManager>("ExtendParticleDataManager");
    expectOneInstance<fw::ParticleDataManager>("ParticleDataManager");
    expectOneInstance<fw::TavoActionCreater>("TavoActionCreater");
    expectOneInstance<fw::UIManager>("UIManager");
    expectOneInstance<fw::TeachManager>("TeachManager");
    expectOneInstance<fw::SoundManager>("SoundManager");
    expectOneInstance<fw::GlobleConfig>("GlobleConfig");
    expectOneInstance<fw::EditorDataManager>("EditorDataManager");
    expectOneInstance<fw::MultiLanguageManager>("MultiLanguageManager");
    expectOneInstance<fw::ShaderManager>("ShaderManager");
    expectOneInstance<fw::ServerFunction>("ServerFunction");

    PlainService& a = fw::SingletonT<PlainService>::getInstance();
    a.value = 7;
    EXPECT_EQ(&a, &fw::SingletonT<PlainService>::getInstance());
    EXPECT_EQ(fw::SingletonT<PlainService>::getInstance().value, 7);
}

}  // namespace
