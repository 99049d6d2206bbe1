#pragma once
// The game's multicast callback types. A field of one of these holds no handler until
// somebody subscribes; owners invoke it only when it is not none:
//   if (OnCoinChange) OnCoinChange(isSmooth);

#include <string>

#include "engine/core/Event.h"

namespace eng {
class SceneObject;
}

namespace crumble {

using ED_Void = eng::Action<>;
using ED_Void_B = eng::Action<bool>;
using ED_Void_I = eng::Action<int>;
using ED_Void_F = eng::Action<float>;
using ED_Void_S = eng::Action<const std::string&>;
using ED_Bool_I = eng::MulticastEvent<bool, int>;
using ED_Void_Go = eng::Action<eng::SceneObject*>;
using ED_Void_Go_I = eng::Action<eng::SceneObject*, int>;

template <class P1>
using ED_1Param = eng::Action<P1>;
template <class P1, class P2>
using ED_2Param = eng::Action<P1, P2>;
template <class P1, class P2, class P3>
using ED_3Param = eng::Action<P1, P2, P3>;
template <class P1, class P2, class P3, class P4>
using ED_4Param = eng::Action<P1, P2, P3, P4>;
template <class P1, class P2, class P3, class P4, class P5>
using ED_5Param = eng::Action<P1, P2, P3, P4, P5>;

template <class T>
using ED_0Param_Return = eng::MulticastEvent<T>;
template <class T, class P1>
using ED_1Param_Return = eng::MulticastEvent<T, P1>;
template <class T, class P1, class P2>
using ED_2Param_Return = eng::MulticastEvent<T, P1, P2>;
template <class T, class P1, class P2, class P3>
using ED_3Param_Return = eng::MulticastEvent<T, P1, P2, P3>;
template <class T, class P1, class P2, class P3, class P4>
using ED_4Param_Return = eng::MulticastEvent<T, P1, P2, P3, P4>;

}  // namespace crumble
