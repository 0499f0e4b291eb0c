#include "Render/RenderAffine.h"

#include <cmath>

FRenderAffine FRenderAffine::FromTransform(const FTransform& Transform)
{
	const FQuat& Rotation = Transform.GetRotation();
	const FVector& Scale = Transform.GetScale3D();
	const FVector Axes[3] = {Rotation.GetAxisX() * Scale.X, Rotation.GetAxisY() * Scale.Y, Rotation.GetAxisZ() * Scale.Z};
	const FVector& Location = Transform.GetLocation();
	FRenderAffine Result;
	for (int32 Column = 0; Column < 3; ++Column)
	{
		Result.M[0][Column] = Axes[Column].X;
		Result.M[1][Column] = Axes[Column].Y;
		Result.M[2][Column] = Axes[Column].Z;
	}
	Result.M[0][3] = Location.X;
	Result.M[1][3] = Location.Y;
	Result.M[2][3] = Location.Z;
	return Result;
}

FRenderAffine FRenderAffine::FromBox(const FVector& Center, const FVector& HalfExtent)
{
	FRenderAffine Result;
	Result.M[0][0] = HalfExtent.X;
	Result.M[1][1] = HalfExtent.Y;
	Result.M[2][2] = HalfExtent.Z;
	Result.M[0][3] = Center.X;
	Result.M[1][3] = Center.Y;
	Result.M[2][3] = Center.Z;
	return Result;
}

FRenderAffine FRenderAffine::operator*(const FRenderAffine& Inner) const
{
	FRenderAffine Result;
	for (int32 Row = 0; Row < 3; ++Row)
	{
		for (int32 Column = 0; Column < 4; ++Column)
		{
			double Sum = Column == 3 ? M[Row][3] : 0.0;
			for (int32 K = 0; K < 3; ++K)
			{
				Sum += M[Row][K] * Inner.M[K][Column];
			}
			Result.M[Row][Column] = Sum;
		}
	}
	return Result;
}

double FRenderAffine::Determinant() const
{
	return M[0][0] * (M[1][1] * M[2][2] - M[1][2] * M[2][1]) - M[0][1] * (M[1][0] * M[2][2] - M[1][2] * M[2][0])
		+ M[0][2] * (M[1][0] * M[2][1] - M[1][1] * M[2][0]);
}

void FRenderAffine::GetNormalMatrix(float OutRows[3][3]) const
{
	// The cofactor matrix is the inverse transpose up to the determinant's scale, which normalising removes; it stays
	// defined for a flat box (a plane mesh), whose one zero axis the cofactors handle without dividing. A mirroring
	// matrix turns the cofactors around, so they are turned back.
	const float Sign = Determinant() < 0.0 ? -1.0f : 1.0f;
	for (int32 Row = 0; Row < 3; ++Row)
	{
		for (int32 Column = 0; Column < 3; ++Column)
		{
			const int32 R1 = (Row + 1) % 3;
			const int32 R2 = (Row + 2) % 3;
			const int32 C1 = (Column + 1) % 3;
			const int32 C2 = (Column + 2) % 3;
			OutRows[Row][Column] = Sign * static_cast<float>(M[R1][C1] * M[R2][C2] - M[R1][C2] * M[R2][C1]);
		}
	}
}

FVector FRenderAffine::GetUnitCubeExtent() const
{
	return FVector(std::abs(M[0][0]) + std::abs(M[0][1]) + std::abs(M[0][2]), std::abs(M[1][0]) + std::abs(M[1][1]) + std::abs(M[1][2]),
		std::abs(M[2][0]) + std::abs(M[2][1]) + std::abs(M[2][2]));
}
