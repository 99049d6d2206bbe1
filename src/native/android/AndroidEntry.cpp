// The phone build's entry into the JNI side: the VM hands itself over when the activity loads
// the game's library ("main"). The runner's set-up then calls jni::InstallBridge() and
// jni::SetMessageTarget(&engine) on SDL's game thread (docs/android.md).

#include "native/android/JniBridge.h"

#if defined(__ANDROID__)
extern "C" JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void* /*reserved*/) {
    crumble::jni::JavaVm::Set(vm);
    return JNI_VERSION_1_6;
}
#endif
