#pragma once

#include "Core/Array.h"
#include "Render/RenderAffine.h"

class USkeletalMeshComponent;

// One box of a posed skeletal mesh: the unit cube [-1, 1] under LocalToComponent, in a material slot of the mesh.
struct FSkeletalMeshBox
{
	FRenderAffine LocalToComponent;
	int32 MaterialSlot = 0;
};

// The boxes a skeletal mesh component is drawn as in its pose this frame: its mesh's body boxes, each carried by its
// bone, or, for a mesh without any, a bar along each bone from its parent's joint. Nothing of a hidden bone (or of
// the bones under it) is drawn.
void MakeSkeletalMeshBoxes(const USkeletalMeshComponent& Mesh, TArray<FSkeletalMeshBox>& OutBoxes);
