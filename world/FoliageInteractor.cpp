/*
 * Writes its settings and position into shader globals, which all instances share, so the last one
 * to run sets the values.
 */
#include "world/FoliageInteractor.h"

#include "platform/Camera.h"
#include "platform/SceneObject.h"

namespace qw {

void FoliageInteractor::OnFrame() {
    ShaderGlobals::SetFloat(kStrength, interactStrength);
    ShaderGlobals::SetFloat(kRadius, interactRadius);
    const Vector3 p = transform().position();
    ShaderGlobals::SetVector(kActorPosition, {p.x, p.y, p.z, 0});
}

}  // namespace qw
