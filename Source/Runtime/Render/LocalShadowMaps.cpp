#include "Render/LocalShadowMaps.h"

#include "Core/Math/MathUtility.h"
#include "Render/RenderQuality.h"
#include "Render/SceneShaders.h"

#include <epoxy/gl.h>

#include <cmath>


namespace
{
using RenderQuality::ByQuality;
// Nothing nearer the light than this (cm) casts a shadow.
constexpr float FaceNear = 2.0f;
// Below High none: the software rasteriser's frame at a new player's Balanced settings has no room for a cube.
constexpr int32 BudgetByQuality[] = {0, 0, 2, 4, 8};
constexpr int32 FaceSizeByQuality[] = {0, 0, 256, 512, 1024};
// The widest angle from a face's axis to a direction it still holds (to its corners).
const double FaceHalfAngle = std::atan(std::sqrt(2.0));

// Each face's axes as OpenGL looks a cube up: the texture's s and t directions and the face's own (major) axis.
struct FFaceAxes
{
	FVector S;
	FVector T;
	FVector Major;
};
const FFaceAxes FaceAxes[6] = {
	{FVector(0, 0, -1), FVector(0, -1, 0), FVector(1, 0, 0)},
	{FVector(0, 0, 1), FVector(0, -1, 0), FVector(-1, 0, 0)},
	{FVector(1, 0, 0), FVector(0, 0, 1), FVector(0, 1, 0)},
	{FVector(1, 0, 0), FVector(0, 0, -1), FVector(0, -1, 0)},
	{FVector(1, 0, 0), FVector(0, -1, 0), FVector(0, 0, 1)},
	{FVector(-1, 0, 0), FVector(0, -1, 0), FVector(0, 0, -1)},
};
} // namespace

FLocalShadowMaps::~FLocalShadowMaps()
{
	glDeleteFramebuffers(1, &Framebuffer);
	glDeleteTextures(1, &Texture);
}

int32 FLocalShadowMaps::GetBudget(int32 ShadowQuality)
{
	return ByQuality(BudgetByQuality, ShadowQuality);
}

int32 FLocalShadowMaps::GetFaceSize(int32 ShadowQuality)
{
	return ByQuality(FaceSizeByQuality, ShadowQuality);
}

bool FLocalShadowMaps::IsFiltered(int32 ShadowQuality)
{
	return ShadowQuality >= 3;
}

bool FLocalShadowMaps::Initialize(const char* VertexDefines)
{
	glGenFramebuffers(1, &Framebuffer);
	Resize(1, 1, false);
	return DistanceProgram.Build(TEXT("the local light shadows"), {"#version 450 core\n", VertexDefines, SceneShaders::SurfaceVertex},
		{"#version 450 core\n", SceneShaders::RevealFunctions, SceneShaders::ShadowDistanceFragment});
}

void FLocalShadowMaps::Resize(int32 Count, int32 FaceSize, bool bFiltered)
{
	Count = FMath::Max(Count, 1);
	FaceSize = FMath::Max(FaceSize, 1);
	if (Texture && Count <= CubeCount && FaceSize == Size)
	{
		SetFiltered(bFiltered);
		return;
	}
	glDeleteTextures(1, &Texture);
	CubeCount = Count;
	Size = FaceSize;
	glGenTextures(1, &Texture);
	glBindTexture(GL_TEXTURE_CUBE_MAP_ARRAY, Texture);
	glTexStorage3D(GL_TEXTURE_CUBE_MAP_ARRAY, 1, GL_DEPTH_COMPONENT32F, Size, Size, 6 * CubeCount);
	glTexParameteri(GL_TEXTURE_CUBE_MAP_ARRAY, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
	glTexParameteri(GL_TEXTURE_CUBE_MAP_ARRAY, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
	// Sampling compares with the stored distance.
	glTexParameteri(GL_TEXTURE_CUBE_MAP_ARRAY, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
	glTexParameteri(GL_TEXTURE_CUBE_MAP_ARRAY, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
	bFilteredNow = !bFiltered;
	SetFiltered(bFiltered);
}

void FLocalShadowMaps::SetFiltered(bool bFiltered)
{
	if (bFilteredNow == bFiltered)
	{
		return;
	}
	bFilteredNow = bFiltered;
	// Filtered, a lookup compares the four nearest texels and blends them (soft edges); else one (hard edges, about
	// half the cost of a lookup on the software rasteriser).
	const GLint Filter = bFiltered ? GL_LINEAR : GL_NEAREST;
	glBindTexture(GL_TEXTURE_CUBE_MAP_ARRAY, Texture);
	glTexParameteri(GL_TEXTURE_CUBE_MAP_ARRAY, GL_TEXTURE_MIN_FILTER, Filter);
	glTexParameteri(GL_TEXTURE_CUBE_MAP_ARRAY, GL_TEXTURE_MAG_FILTER, Filter);
	glBindTexture(GL_TEXTURE_CUBE_MAP_ARRAY, 0);
}

bool FLocalShadowMaps::IsFaceLit(int32 Face, const FVector& Direction, float CosOuterCone)
{
	const double ToAxis = std::acos(FMath::Clamp(FVector::DotProduct(FaceAxes[FMath::Clamp(Face, 0, 5)].Major, Direction.GetSafeNormal()), -1.0, 1.0));
	const double Cone = std::acos(FMath::Clamp(static_cast<double>(CosOuterCone), -1.0, 1.0));
	return ToAxis < Cone + FaceHalfAngle;
}

void FLocalShadowMaps::MakeFaceMatrix(int32 Face, const FVector& LightRelative, float OutMatrix[16])
{
	// Rows: s, t, the distance along the axis past the near plane (clip depth from 0 there) and that distance (w).
	const FFaceAxes& Axes = FaceAxes[FMath::Clamp(Face, 0, 5)];
	const FVector Rows[4] = {Axes.S, Axes.T, Axes.Major, Axes.Major};
	for (int32 Row = 0; Row < 4; ++Row)
	{
		OutMatrix[0 * 4 + Row] = static_cast<float>(Rows[Row].X);
		OutMatrix[1 * 4 + Row] = static_cast<float>(Rows[Row].Y);
		OutMatrix[2 * 4 + Row] = static_cast<float>(Rows[Row].Z);
		OutMatrix[3 * 4 + Row] = static_cast<float>(-FVector::DotProduct(Rows[Row], LightRelative)) - (Row == 2 ? FaceNear : 0.0f);
	}
}

void FLocalShadowMaps::BeginFace(int32 Cube, int32 Face, const FVector& LightRelative, float Radius) const
{
	glBindFramebuffer(GL_FRAMEBUFFER, Framebuffer);
	glFramebufferTextureLayer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, Texture, 0, Cube * 6 + Face);
	glDrawBuffer(GL_NONE);
	glReadBuffer(GL_NONE);
	glViewport(0, 0, Size, Size);
	glDepthMask(GL_TRUE);
	glClearDepth(1.0);
	glClear(GL_DEPTH_BUFFER_BIT);
	glEnable(GL_DEPTH_TEST);
	glDepthFunc(GL_LESS);
	glDisable(GL_CULL_FACE);
	DistanceProgram.Use();
	float Matrix[16];
	MakeFaceMatrix(Face, LightRelative, Matrix);
	glUniformMatrix4fv(DistanceProgram.Uniform("ViewProjection"), 1, GL_FALSE, Matrix);
	glUniform3f(DistanceProgram.Uniform("ShadowLight"), static_cast<float>(LightRelative.X), static_cast<float>(LightRelative.Y),
		static_cast<float>(LightRelative.Z));
	glUniform1f(DistanceProgram.Uniform("ShadowInverseRadius"), Radius > 0.0f ? 1.0f / Radius : 0.0f);
}

void FLocalShadowMaps::EndFaces() const
{
	glFramebufferTextureLayer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, 0, 0, 0);
}
