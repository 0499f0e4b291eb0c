#pragma once

#include "Core/Math/Transform.h"
#include "Core/Math/Vector.h"

// A 3x4 affine matrix (rotation, scale, shear and translation) in double precision. Transforms that meet
// (instances inside a scaled component) compose exactly here, shear included, where FTransform cannot.
struct FRenderAffine
{
	// Rows: world = M * (local, 1).
	double M[3][4] = {{1.0, 0.0, 0.0, 0.0}, {0.0, 1.0, 0.0, 0.0}, {0.0, 0.0, 1.0, 0.0}};

	static FRenderAffine FromTransform(const FTransform& Transform);
	// A box of the given centre and half size, as the unit cube [-1, 1] moved there.
	static FRenderAffine FromBox(const FVector& Center, const FVector& HalfExtent);

	// This after Inner: (this * Inner)(p) = this(Inner(p)).
	FRenderAffine operator*(const FRenderAffine& Inner) const;
	FVector GetOrigin() const { return FVector(M[0][3], M[1][3], M[2][3]); }
	double Determinant() const;
	// Rows of the inverse transpose of the linear part, which carries normals; identity for a flat matrix.
	void GetNormalMatrix(float OutRows[3][3]) const;
	// Half size of the world box around the unit cube under this matrix.
	FVector GetUnitCubeExtent() const;
};
