#pragma once
// Short names for the value types an action or extension parameter accepts.
#include "ai/model/attachment.h"

namespace Flintmarch::AI::ParamTypes {

inline const ValueTypeAttribute Float{ValueType::Float};
inline const ValueTypeAttribute Vector3{ValueType::Vector3};
inline const ValueTypeAttribute Boolean{ValueType::Boolean};
inline const ValueTypeAttribute SceneObject{ValueType::SceneObject};
inline const ValueTypeAttribute SceneObjects{ValueType::SceneObject, true};
inline const ValueTypeAttribute RelativeDirection{ValueType::RelativeDirection};
inline const ValueTypeAttribute Speed{ValueType::Speed};
inline const ValueTypeAttribute Facing{ValueType::Facing};
inline const ValueTypeAttribute Team{ValueType::Team};
inline const ValueTypeAttribute Weapon{ValueType::Weapon};

}  // namespace Flintmarch::AI::ParamTypes

namespace Flintmarch::AI {

// The Facing parameter of the movement actions: an object or point to face,
// a facing relative to the movement, or a relative direction.
template <class C, class M>
void FacingParam(C& c, M member) {
  c.Param("Facing", member, ParamTypes::SceneObject, ParamTypes::Vector3, ParamTypes::Facing,
          ParamTypes::RelativeDirection);
}

// A position parameter: a point, or an object's position.
template <class C, class M>
void PositionParam(C& c, const char* name, M member) {
  c.Param(name, member, ParamTypes::Vector3, ParamTypes::SceneObject);
}

}  // namespace Flintmarch::AI
