#include "Render/SceneRenderer.h"

#include "Core/ConsoleManager.h"
#include "Core/Logging.h"
#include "Core/Math/MathUtility.h"
#include "Engine/Components/ProceduralMeshComponent.h"
#include "Render/GLTexture.h"
#include "Render/RenderLog.h"
#include "Render/RenderScene.h"
#include "Render/SceneShaders.h"
#include "Render/WhiteBalance.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <map>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <string>

namespace
{
constexpr float NearPlane = 10.0f;
// The exposure is measured on a small copy of the scene.
constexpr int32 LuminanceWidth = 64;
constexpr int32 LuminanceHeight = 36;
constexpr const char* Version = "#version 450 core\n";
// The share of a local light's illuminance that reaches every surface around it after one bounce.
constexpr float IndirectShare = 0.2f;
// The sun's shadow covers this far from the camera (cm) at each shadow quality (sg.ShadowQuality 0 has none).
constexpr float ShadowDistances[] = {0.0f, 3000.0f, 5000.0f, 8000.0f, 12000.0f};
// A light adding less than this share of the strongest light's brightness to a surface is not worth shading.
constexpr double MinRelativeLightStrength = 0.1;

// One drawn box: the rows of its matrices, camera relative, and where its local lights are in the frame's list of
// lights (0, a black light, past its own).
struct FInstanceData
{
	float ModelRows[3][4];
	float NormalRows[3][4];
	int32 Lights[SceneShaders::MaxLightsPerSurface];
	// Blend start, blend end and light share of the distant lit look (see FRenderDistantLight).
	float Distant[4];
};
static_assert(sizeof(FInstanceData) == 128);

// What makes a draw's state: its boxes' lights travel with each of them, only their number (and whether one of them
// has a shadow cube) picks the program.
struct FDrawKey
{
	int32 MaterialIndex = 0;
	int32 bMirrored = 0;
	int32 LightCount = 0;
	int32 bShadowedLight = 0;

	auto operator<=>(const FDrawKey&) const = default;
};

// The local lights a surface is lit by, as indices into the scene's lights (-1 ends the list).
using FSurfaceLights = std::array<int32, SceneShaders::MaxLightsPerSurface>;

FSurfaceLights NoLights()
{
	FSurfaceLights Lights;
	Lights.fill(-1);
	return Lights;
}


struct FLightData
{
	float PositionRadius[4];
	float ColorSpecular[4];
	float DirectionKind[4];
	float Shape[4];
};

struct FVertex
{
	float Position[3];
	float Normal[3];
	float Color[4];
};

struct FMatrix4
{
	// Column major, as OpenGL takes it.
	float M[16] = {};

	FMatrix4 operator*(const FMatrix4& B) const
	{
		FMatrix4 Result;
		for (int32 Column = 0; Column < 4; ++Column)
		{
			for (int32 Row = 0; Row < 4; ++Row)
			{
				float Sum = 0.0f;
				for (int32 K = 0; K < 4; ++K)
				{
					Sum += M[K * 4 + Row] * B.M[Column * 4 + K];
				}
				Result.M[Column * 4 + Row] = Sum;
			}
		}
		return Result;
	}
};

// The camera's axes and projection: relative positions (world minus camera) to clip space, with an infinite far
// plane and depth reversed (1 at the near plane, 0 at infinity) for precision over long views.
struct FViewFrame
{
	FVector Forward;
	FVector Right;
	FVector Up;
	double TanHalfX = 1.0;
	double TanHalfY = 1.0;
	FMatrix4 ViewProjection;
	FMatrix4 InverseViewProjection;

	explicit FViewFrame(const FSceneView& View, const FIntPoint& Size)
	{
		const FQuat Rotation = View.Rotation.Quaternion();
		Forward = Rotation.GetForwardVector();
		Right = Rotation.GetRightVector();
		Up = Rotation.GetUpVector();
		const double Fov = FMath::Clamp(static_cast<double>(View.FOVDegrees), 5.0, 170.0);
		TanHalfX = std::tan(FMath::DegreesToRadians(Fov) * 0.5);
		TanHalfY = TanHalfX * Size.Y / FMath::Max(Size.X, 1);
		FMatrix4 ViewMatrix;
		const FVector Rows[3] = {Right, Up, -Forward};
		for (int32 Row = 0; Row < 3; ++Row)
		{
			ViewMatrix.M[0 * 4 + Row] = static_cast<float>(Rows[Row].X);
			ViewMatrix.M[1 * 4 + Row] = static_cast<float>(Rows[Row].Y);
			ViewMatrix.M[2 * 4 + Row] = static_cast<float>(Rows[Row].Z);
		}
		ViewMatrix.M[15] = 1.0f;
		FMatrix4 Projection;
		Projection.M[0] = static_cast<float>(1.0 / TanHalfX);
		Projection.M[5] = static_cast<float>(1.0 / TanHalfY);
		Projection.M[14] = NearPlane;
		Projection.M[11] = -1.0f;
		ViewProjection = Projection * ViewMatrix;

		// The inverse: clip to eye, then eye to relative world (the transpose of the rotation).
		FMatrix4 InverseProjection;
		InverseProjection.M[0] = static_cast<float>(TanHalfX);
		InverseProjection.M[5] = static_cast<float>(TanHalfY);
		InverseProjection.M[11] = 1.0f / NearPlane;
		InverseProjection.M[14] = -1.0f;
		FMatrix4 InverseView;
		for (int32 Row = 0; Row < 3; ++Row)
		{
			for (int32 Column = 0; Column < 3; ++Column)
			{
				InverseView.M[Column * 4 + Row] = ViewMatrix.M[Row * 4 + Column];
			}
		}
		InverseView.M[15] = 1.0f;
		InverseViewProjection = InverseView * InverseProjection;
	}

	// Whether a box (centre relative to the camera, half size) may be seen.
	bool IsVisible(const FVector& Center, const FVector& Extent) const
	{
		const FVector Planes[5] = {Forward * TanHalfX - Right, Forward * TanHalfX + Right, Forward * TanHalfY - Up,
			Forward * TanHalfY + Up, Forward};
		for (int32 Index = 0; Index < 5; ++Index)
		{
			const FVector& Normal = Planes[Index];
			const double Reach = std::abs(Normal.X) * Extent.X + std::abs(Normal.Y) * Extent.Y + std::abs(Normal.Z) * Extent.Z;
			const double Offset = Index == 4 ? NearPlane * Normal.Size() : 0.0;
			if (FVector::DotProduct(Normal, Center) + Reach < Offset)
			{
				return false;
			}
		}
		return true;
	}
};

// Tone mapping in a pass that draws the scene.
std::string ToneDefines(bool bToneMapped, bool bGradingPowers)
{
	return std::string("#define GRADING_POWERS ") + (bGradingPowers ? "1" : "0") + "\n#define TONE_MAPPED " + (bToneMapped ? "1\n" : "0\n");
}

std::string LightCountDefine(int32 LightCount)
{
	return "#define LIGHT_COUNT " + std::to_string(LightCount) + "\n";
}

std::string SurfaceVertexDefines(int32 LightCount)
{
	return LightCountDefine(LightCount) + "#define FRAME_LIGHT_VECTORS " + std::to_string(SceneShaders::MaxFrameLights * 4) + "\n";
}

std::string FogDefines(SceneShaders::EFogKind Fog)
{
	return "#define FOG_KIND " + std::to_string(static_cast<int>(Fog)) + "\n";
}

std::string SurfaceVariantDefines(const SceneShaders::FSurfaceVariant& Variant)
{
	using SceneShaders::ESunLighting;
	auto Define = [](const char* Name, bool bValue) { return std::string("#define ") + Name + (bValue ? " 1\n" : " 0\n"); };
	return Define("TRANSLUCENT", Variant.bTranslucent) + Define("SUN_LIGHTS", Variant.Sun != ESunLighting::None)
		+ Define("SUN_SHADOW", Variant.Sun == ESunLighting::LitAndShadowed) + Define("SPECULAR", Variant.bSpecular)
		+ Define("EXPONENT_FALLOFF", Variant.bExponentFalloff) + Define("LOCAL_SHADOWS", Variant.bLocalShadows) + FogDefines(Variant.Fog)
		+ LightCountDefine(Variant.LightCount)
		+ ToneDefines(Variant.bToneMapped, Variant.bGradingPowers);
}

// The cheapest fog program that works out this fog exactly.
SceneShaders::EFogKind FogKindOf(const FRenderFog& Fog)
{
	using SceneShaders::EFogKind;
	if (!Fog.bEnabled)
	{
		return EFogKind::None;
	}
	return Fog.SecondDensity == 0.0f && Fog.StartDistance == 0.0f ? EFogKind::OneLayerFromCamera : EFogKind::Full;
}

// EV100 = log2(L * 100 / 12.5), the exposure value of a luminance L for ISO 100 and the usual meter calibration.
// The water's draws in a GPU profile, named so that a profile rooted at "*SLW*" (single-layer water) finds them.
constexpr const TCHAR* WaterEventName = TEXT("SLW_SingleLayerWater");

double EV100ToLuminance(float EV100)
{
	return std::exp2(static_cast<double>(EV100)) * 0.125;
}

float ConsoleFloat(const TCHAR* Name, float Default)
{
	const IConsoleVariable* Variable = IConsoleManager::Get().FindConsoleVariable(Name);
	return Variable ? Variable->GetFloat() : Default;
}

void SetColor(int32 Location, const FLinearColor& Color)
{
	glUniform3f(Location, Color.R, Color.G, Color.B);
}

// A grade whose every channel (times its overall scale) is exactly 1.
bool IsIdentityGrade(const FVector4& Grade)
{
	return Grade.X * Grade.W == 1.0 && Grade.Y * Grade.W == 1.0 && Grade.Z * Grade.W == 1.0;
}

bool HasGradingPowers(const FPostProcessSettings& Settings)
{
	return !IsIdentityGrade(Settings.ColorContrast) || !IsIdentityGrade(Settings.ColorGamma);
}

// Cleared reversed depth (0 is infinitely far), for drawing a scene into the bound frame buffer. The colour needs no
// clearing: the sky is drawn wherever no surface is.
void BeginScenePass()
{
	glDisable(GL_SCISSOR_TEST);
	glDisable(GL_BLEND);
	glDepthMask(GL_TRUE);
	glClearDepth(0.0);
	glClear(GL_DEPTH_BUFFER_BIT);
	glEnable(GL_DEPTH_TEST);
}

void EndScenePass()
{
	glDepthMask(GL_TRUE);
	glDisable(GL_DEPTH_TEST);
	glBindVertexArray(0);
}

void SetVector4(int32 Location, const FVector4& Value)
{
	glUniform4f(Location, static_cast<float>(Value.X), static_cast<float>(Value.Y), static_cast<float>(Value.Z), static_cast<float>(Value.W));
}

// A grading vector's colour times its overall scale (W).
void SetScaledColor(int32 Location, const FVector4& Grade)
{
	glUniform3f(Location, static_cast<float>(Grade.X * Grade.W), static_cast<float>(Grade.Y * Grade.W), static_cast<float>(Grade.Z * Grade.W));
}

// The unit cube [-1, 1] with a normal per face; each face's triangles turn so that their front faces outwards.
void MakeCube(TArray<FVertex>& OutVertices, TArray<uint16>& OutIndices)
{
	const float Faces[6][3][3] = {
		{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
		{{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
		{{0, 1, 0}, {0, 0, 1}, {1, 0, 0}},
		{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
		{{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
		{{0, 0, -1}, {0, 1, 0}, {1, 0, 0}},
	};
	const float Corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
	for (const auto& Face : Faces)
	{
		const uint16 First = static_cast<uint16>(OutVertices.Num());
		for (const auto& Corner : Corners)
		{
			FVertex& Vertex = OutVertices.AddDefaulted_GetRef();
			for (int32 Axis = 0; Axis < 3; ++Axis)
			{
				Vertex.Position[Axis] = Face[0][Axis] + Corner[0] * Face[1][Axis] + Corner[1] * Face[2][Axis];
				Vertex.Normal[Axis] = Face[0][Axis];
			}
			Vertex.Color[0] = Vertex.Color[1] = Vertex.Color[2] = Vertex.Color[3] = 1.0f;
		}
		for (uint16 Index : {0, 1, 2, 0, 2, 3})
		{
			OutIndices.Add(static_cast<uint16>(First + Index));
		}
	}
}

void SetVertexLayout(uint32 VertexBuffer)
{
	glBindBuffer(GL_ARRAY_BUFFER, VertexBuffer);
	glEnableVertexAttribArray(0);
	glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(FVertex), reinterpret_cast<void*>(offsetof(FVertex, Position)));
	glEnableVertexAttribArray(1);
	glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(FVertex), reinterpret_cast<void*>(offsetof(FVertex, Normal)));
	glEnableVertexAttribArray(2);
	glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(FVertex), reinterpret_cast<void*>(offsetof(FVertex, Color)));
}

void SetInstanceLayout(uint32 InstanceBuffer)
{
	glBindBuffer(GL_ARRAY_BUFFER, InstanceBuffer);
	for (int32 Row = 0; Row < 6; ++Row)
	{
		const GLuint Location = static_cast<GLuint>(3 + Row);
		glEnableVertexAttribArray(Location);
		glVertexAttribPointer(Location, 4, GL_FLOAT, GL_FALSE, sizeof(FInstanceData), reinterpret_cast<void*>(sizeof(float) * 4 * Row));
		glVertexAttribDivisor(Location, 1);
	}
	glEnableVertexAttribArray(9);
	glVertexAttribIPointer(9, SceneShaders::MaxLightsPerSurface, GL_INT, sizeof(FInstanceData), reinterpret_cast<void*>(offsetof(FInstanceData, Lights)));
	glVertexAttribDivisor(9, 1);
	glEnableVertexAttribArray(10);
	glVertexAttribPointer(10, 4, GL_FLOAT, GL_FALSE, sizeof(FInstanceData), reinterpret_cast<void*>(offsetof(FInstanceData, Distant)));
	glVertexAttribDivisor(10, 1);
}

// Coplanar faces of different boxes (floor tiles overlapping at the cells' edges, walls meeting along a line) would
// share each pixel's depth to within rounding, and so show each other's lighting in stripes that crawl as the view
// moves. Each box is drawn nearer by a share of its depth fixed by where it stands, so one of them wins everywhere:
// at most CoplanarDepthNudge, 2 mm at 10 m.
constexpr float CoplanarDepthNudge = 2e-4f;

// A box's coplanar rank in [0, 1): a hash of where it stands (to the millimetre), the same every frame.
float CoplanarRank(const FRenderAffine& LocalToWorld)
{
	uint64 Hash = 0x9E3779B97F4A7C15ull;
	for (int32 Row = 0; Row < 3; ++Row)
	{
		Hash ^= static_cast<uint64>(static_cast<int64>(std::llround(LocalToWorld.M[Row][3] * 10.0)));
		Hash *= 0xBF58476D1CE4E5B9ull;
		Hash ^= Hash >> 31;
	}
	return static_cast<float>(Hash >> 40) / static_cast<float>(1ull << 24);
}

// The matrices of a surface, relative to the camera, and where its lights are in the frame's list (LightSlots, by
// scene light).
void FillInstance(FInstanceData& Instance, const FRenderAffine& LocalToWorld, float Reveal, const FRenderDistantLight& Distant, const FVector& ViewLocation,
	const FSurfaceLights& Lights, const TArray<int32>& LightSlots)
{
	for (int32 Slot = 0; Slot < SceneShaders::MaxLightsPerSurface; ++Slot)
	{
		Instance.Lights[Slot] = Lights[Slot] >= 0 ? LightSlots[Lights[Slot]] : 0;
	}
	const FVector Origin = LocalToWorld.GetOrigin() - ViewLocation;
	const double Translation[3] = {Origin.X, Origin.Y, Origin.Z};
	float Normal[3][3];
	LocalToWorld.GetNormalMatrix(Normal);
	for (int32 Row = 0; Row < 3; ++Row)
	{
		for (int32 Column = 0; Column < 3; ++Column)
		{
			Instance.ModelRows[Row][Column] = static_cast<float>(LocalToWorld.M[Row][Column]);
			Instance.NormalRows[Row][Column] = Normal[Row][Column];
		}
		Instance.ModelRows[Row][3] = static_cast<float>(Translation[Row]);
		Instance.NormalRows[Row][3] = 0.0f;
	}
	Instance.NormalRows[0][3] = Reveal;
	Instance.NormalRows[1][3] = CoplanarRank(LocalToWorld);
	Instance.Distant[0] = Distant.BlendStart;
	Instance.Distant[1] = Distant.BlendEnd;
	Instance.Distant[2] = Distant.IsEnabled() ? Distant.Light : -1.0f;
	Instance.Distant[3] = 0.0f;
}

// How a local light's brightness falls off away from its direction: clamp(cos * Scale + Offset, 0, 1), smoothed for a
// spot's edge; and the share of a full sphere it sends out.
struct FLightCone
{
	float Scale = 0.0f;
	float Offset = 1.0f;
	bool bSmooth = false;
	float Emitted = 1.0f;
};

FLightCone MakeLightCone(const FRenderLight& Light)
{
	FLightCone Cone;
	if (Light.Kind == ERenderLightKind::Spot)
	{
		// From the outer cone (0) to the inner one (1).
		const float Outer = Light.CosOuterCone;
		const float Inner = FMath::Max(Light.CosInnerCone, Outer + 1e-3f);
		Cone.Scale = 1.0f / (Inner - Outer);
		Cone.Offset = -Outer * Cone.Scale;
		Cone.bSmooth = true;
		Cone.Emitted = 0.5f * (1.0f - Outer);
	}
	else if (Light.Kind == ERenderLightKind::Rect)
	{
		// The cosine itself, over the half space in front.
		Cone.Scale = 1.0f;
		Cone.Offset = 0.0f;
		Cone.Emitted = 0.5f;
	}
	return Cone;
}

// The strongest local lights that reach a box, strongest first; lights far weaker than the strongest are left out.
void PickLights(const TArray<FRenderLight>& Lights, const TArray<int32>& Candidates, const FBox& Bounds, FSurfaceLights& OutLights)
{
	struct FPick
	{
		int32 Index;
		double Strength;
	};
	FPick Picks[SceneShaders::MaxLightsPerSurface];
	int32 Count = 0;
	for (int32 Index : Candidates)
	{
		const FRenderLight& Light = Lights[Index];
		const double DistanceSquared = Bounds.ComputeSquaredDistanceToPoint(Light.Position);
		if (DistanceSquared >= static_cast<double>(Light.Radius) * Light.Radius)
		{
			continue;
		}
		const double Strength = Light.Candelas * (Light.Color.R + Light.Color.G + Light.Color.B) / (DistanceSquared + 10000.0);
		int32 Slot = Count < SceneShaders::MaxLightsPerSurface ? Count++ : -1;
		if (Slot < 0)
		{
			if (Strength <= Picks[SceneShaders::MaxLightsPerSurface - 1].Strength)
			{
				continue;
			}
			Slot = SceneShaders::MaxLightsPerSurface - 1;
		}
		while (Slot > 0 && Picks[Slot - 1].Strength < Strength)
		{
			Picks[Slot] = Picks[Slot - 1];
			--Slot;
		}
		Picks[Slot] = {Index, Strength};
	}
	for (int32 Slot = 0; Slot < SceneShaders::MaxLightsPerSurface; ++Slot)
	{
		const bool bStrongEnough = Slot < Count && Picks[Slot].Strength >= Picks[0].Strength * MinRelativeLightStrength;
		OutLights[Slot] = bStrongEnough ? Picks[Slot].Index : -1;
	}
}

// How many lights a list of PickLights holds.
int32 CountLights(const FSurfaceLights& Lights)
{
	int32 Count = 0;
	while (Count < SceneShaders::MaxLightsPerSurface && Lights[Count] >= 0)
	{
		++Count;
	}
	return Count;
}

// Blinn-Phong's exponent for the roughness; 0 for surfaces rougher than about 0.7, which show no highlight.
float SpecularPowerOf(const FRenderMaterial& Material)
{
	const float Roughness4 = Material.Roughness * Material.Roughness * Material.Roughness * Material.Roughness;
	const float SpecularPower = FMath::Clamp(2.0f / Roughness4 - 2.0f, 0.0f, 4096.0f);
	return SpecularPower > 6.0f ? SpecularPower : 0.0f;
}

void SetMaterialUniforms(const FGLProgram& Program, const FRenderMaterial& Material)
{
	glUniform1f(Program.Uniform("SpecularPower"), SpecularPowerOf(Material));
	glUniform4f(Program.Uniform("BaseColor"), Material.BaseColor.R, Material.BaseColor.G, Material.BaseColor.B, Material.BaseColor.A);
	SetColor(Program.Uniform("EmissiveColor"), Material.Emissive);
	glUniform4f(Program.Uniform("Surface"), Material.Roughness, Material.Metallic, Material.Specular, Material.Opacity);
	glUniform4f(Program.Uniform("Water"), Material.bWater ? 1.0f : 0.0f, Material.WaveSpeed, Material.WaveScale, Material.NormalIntensity);
	glUniform4f(Program.Uniform("DeepColor"), Material.DeepColor.R, Material.DeepColor.G, Material.DeepColor.B, Material.FresnelPower);
}

void SetFogUniforms(const FGLProgram& Program, const FRenderScene& Scene, const FVector& ViewLocation)
{
	const FRenderFog& Fog = Scene.Fog;
	glUniform3f(Program.Uniform("CameraPosition"), static_cast<float>(ViewLocation.X), static_cast<float>(ViewLocation.Y),
		static_cast<float>(ViewLocation.Z));
	glUniform1i(Program.Uniform("FogEnabled"), Fog.bEnabled ? 1 : 0);
	glUniform4f(Program.Uniform("FogLayer0"), Fog.Density, Fog.HeightFalloff, Fog.Height, 0.0f);
	glUniform4f(Program.Uniform("FogLayer1"), Fog.SecondDensity, Fog.SecondHeightFalloff, Fog.SecondHeight, 0.0f);
	const auto CameraDensity = [&ViewLocation](float Density, float Falloff, float Height) {
		return static_cast<float>(FMath::Min(Density * std::exp2(-Falloff * (ViewLocation.Z - Height)), static_cast<double>(FLT_MAX)));
	};
	glUniform2f(Program.Uniform("FogCameraDensity"), CameraDensity(Fog.Density, Fog.HeightFalloff, Fog.Height),
		CameraDensity(Fog.SecondDensity, Fog.SecondHeightFalloff, Fog.SecondHeight));
	SetColor(Program.Uniform("FogInscattering"), Fog.Inscattering);
	glUniform4f(Program.Uniform("FogLimits"), Fog.MaxOpacity, Fog.StartDistance, Fog.CutoffDistance, 0.0f);
	const bool bSun = !Scene.DirectionalLights.IsEmpty();
	SetColor(Program.Uniform("FogDirectionalColor"), bSun ? Fog.DirectionalInscattering : FLinearColor::Black);
	glUniform3f(Program.Uniform("FogDirectionalParams"), Fog.DirectionalInscatteringExponent, Fog.DirectionalInscatteringStartDistance, 0.0f);
	const FVector& Sun = Scene.Sky.SunDirection;
	glUniform3f(Program.Uniform("SunDirection"), static_cast<float>(Sun.X), static_cast<float>(Sun.Y), static_cast<float>(Sun.Z));
}
} // namespace

FSceneRenderer::~FSceneRenderer()
{
	for (auto& Pair : MeshCaches)
	{
		DeleteSections(Pair.Value);
	}
	DeleteTarget(SceneTarget);
	DeleteTarget(OutputTarget);
	DeleteTarget(LuminanceTarget);
	DeleteTarget(MeteringTarget);
	DeleteTarget(PostSourceTarget);
	glDeleteFramebuffers(1, &DirectFramebuffer);
	glDeleteFramebuffers(1, &ShadowFramebuffer);
	glDeleteTextures(1, &ShadowMap);
	const GLuint Buffers[] = {CubeVertexBuffer, CubeIndexBuffer, InstanceBuffer, LightBuffer};
	glDeleteBuffers(4, Buffers);
	const GLuint Arrays[] = {CubeVertexArray, EmptyVertexArray};
	glDeleteVertexArrays(2, Arrays);
}

bool FSceneRenderer::Initialize()
{
	using namespace SceneShaders;
	Profiler.Initialize();
	GLint MaxBlockSize = 0;
	glGetIntegerv(GL_MAX_UNIFORM_BLOCK_SIZE, &MaxBlockSize);
	const int32 LightBlockSize = MaxFrameLights * static_cast<int32>(sizeof(FLightData));
	if (MaxBlockSize < LightBlockSize)
	{
		UE_LOG(LogRender, Error, TEXT("The scene renderer needs uniform blocks of %d bytes; this OpenGL has %d."), LightBlockSize, MaxBlockSize);
		return false;
	}
	// The programs of the full fog and the most lights are built now: between them they hold every line of the
	// surface shaders. The others are built when a frame first needs them.
	for (const bool bTranslucent : {false, true})
	{
		for (const ESunLighting Sun : {ESunLighting::None, ESunLighting::Lit, ESunLighting::LitAndShadowed})
		{
			for (const bool bSpecular : {false, true})
			{
				for (const bool bExponentFalloff : {false, true})
				{
					for (const bool bToneMapped : {false, true})
					{
						const FSurfaceVariant Variant{bTranslucent, Sun, bSpecular, bExponentFalloff, bToneMapped};
						if (!(bTranslucent && bToneMapped) && !BuildSurfaceProgram(Variant))
						{
							return false;
						}
					}
				}
			}
		}
	}
	const std::string SkyDefines = "#define SUN_LIGHTS 1\n" + FogDefines(EFogKind::Full);
	const std::string DepthDefines = SurfaceVertexDefines(0);
	if (!DepthProgram.Build(TEXT("the depth pass"), {Version, DepthDefines.c_str(), SurfaceVertex}, {Version, RevealFunctions, DepthFragment})
		|| !LocalShadowMaps.Initialize(DepthDefines.c_str())
		|| !LuminanceProgram.Build(TEXT("the exposure"), {FullscreenVertex}, {LuminanceFragment})
		|| !SkyPrograms[0].Build(TEXT("the sky"), {FullscreenVertex}, {Version, SkyDefines.c_str(), ToneDefines(false, false).c_str(), FogFunctions, ToneFunctions, SkyFragment})
		|| !SkyPrograms[1].Build(TEXT("the sky"), {FullscreenVertex}, {Version, SkyDefines.c_str(), ToneDefines(true, false).c_str(), FogFunctions, ToneFunctions, SkyFragment})
		|| !SkyPrograms[2].Build(TEXT("the sky"), {FullscreenVertex}, {Version, SkyDefines.c_str(), ToneDefines(true, true).c_str(), FogFunctions, ToneFunctions, SkyFragment}))
	{
		return false;
	}
	for (const bool bGradingPowers : {false, true})
	{
		for (const bool bSameSize : {false, true})
		{
			const std::string Defines = std::string("#define GRADING_POWERS ") + (bGradingPowers ? "1" : "0") + "\n#define SAME_SIZE " + (bSameSize ? "1" : "0") + "\n";
			if (!TonemapPrograms[bGradingPowers ? 1 : 0][bSameSize ? 1 : 0].Build(TEXT("the tone mapping"), {FullscreenVertex}, {Version, Defines.c_str(), ToneFunctions, TonemapFragment}))
			{
				return false;
			}
		}
	}
	TArray<FVertex> Vertices;
	TArray<uint16> Indices;
	MakeCube(Vertices, Indices);
	glGenVertexArrays(1, &CubeVertexArray);
	glGenVertexArrays(1, &EmptyVertexArray);
	glGenBuffers(1, &CubeVertexBuffer);
	glGenBuffers(1, &CubeIndexBuffer);
	glGenBuffers(1, &InstanceBuffer);
	glGenBuffers(1, &LightBuffer);
	glBindVertexArray(CubeVertexArray);
	glBindBuffer(GL_ARRAY_BUFFER, CubeVertexBuffer);
	glBufferData(GL_ARRAY_BUFFER, Vertices.Num() * sizeof(FVertex), Vertices.GetData(), GL_STATIC_DRAW);
	SetVertexLayout(CubeVertexBuffer);
	SetInstanceLayout(InstanceBuffer);
	glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, CubeIndexBuffer);
	glBufferData(GL_ELEMENT_ARRAY_BUFFER, Indices.Num() * sizeof(uint16), Indices.GetData(), GL_STATIC_DRAW);
	glBindVertexArray(0);
	// The shadow sampler always has a depth texture, even in frames without a shadow.
	ResizeShadowMap(1);
	// Depth runs from 0 to 1 so that the reversed depth keeps its precision.
	glClipControl(GL_LOWER_LEFT, GL_ZERO_TO_ONE);
	const GLenum Error = glGetError();
	if (Error != GL_NO_ERROR)
	{
		UE_LOG(LogRender, Error, TEXT("Setting up the scene renderer failed with OpenGL error 0x%x."), Error);
		return false;
	}
	return true;
}

bool FSceneRenderer::BuildSurfaceProgram(const SceneShaders::FSurfaceVariant& Variant)
{
	using namespace SceneShaders;
	const std::string Defines = SurfaceVariantDefines(Variant);
	const std::string VertexDefines = SurfaceVertexDefines(Variant.LightCount);
	return SurfacePrograms[SurfaceVariantIndex(Variant)].Build(TEXT("the surfaces"), {Version, VertexDefines.c_str(), SurfaceVertex},
		{Version, Defines.c_str(), FogFunctions, ToneFunctions, RevealFunctions, DistantLightFunctions, SurfaceFragment});
}

const FGLProgram& FSceneRenderer::GetSurfaceProgram(const SceneShaders::FSurfaceVariant& Variant)
{
	using namespace SceneShaders;
	const int32 Index = SurfaceVariantIndex(Variant);
	if (!SurfacePrograms[Index].IsBuilt() && !bSurfaceProgramFailed[Index])
	{
		bSurfaceProgramFailed[Index] = !BuildSurfaceProgram(Variant);
	}
	if (!bSurfaceProgramFailed[Index])
	{
		return SurfacePrograms[Index];
	}
	// The full fog's program for the most lights works out every fog, and the lights past a draw's own are black.
	FSurfaceVariant Full = Variant;
	Full.Fog = EFogKind::Full;
	Full.LightCount = MaxLightsPerSurface;
	return SurfaceVariantIndex(Full) == Index ? SurfacePrograms[Index] : GetSurfaceProgram(Full);
}

void FSceneRenderer::ResizeTarget(FTarget& Target, const FIntPoint& Size, uint32 ColorFormat, bool bDepth)
{
	if (Target.Framebuffer && Target.Size == Size)
	{
		return;
	}
	DeleteTarget(Target);
	Target.Size = Size;
	glGenFramebuffers(1, &Target.Framebuffer);
	glBindFramebuffer(GL_FRAMEBUFFER, Target.Framebuffer);
	Target.Color = MakeClampedTexture2D(ColorFormat, Size.X, Size.Y, GL_LINEAR);
	glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, Target.Color, 0);
	if (bDepth)
	{
		// A texture, so that the motion blur can read how far each pixel is.
		Target.Depth = MakeClampedTexture2D(GL_DEPTH_COMPONENT32F, Size.X, Size.Y, GL_NEAREST);
		glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, Target.Depth, 0);
	}
}

void FSceneRenderer::AddSrgbView(FTarget& Target)
{
	if (Target.SrgbFramebuffer)
	{
		return;
	}
	glGenTextures(1, &Target.SrgbView);
	glTextureView(Target.SrgbView, GL_TEXTURE_2D, Target.Color, GL_SRGB8_ALPHA8, 0, 1, 0, 1);
	glGenFramebuffers(1, &Target.SrgbFramebuffer);
	glBindFramebuffer(GL_FRAMEBUFFER, Target.SrgbFramebuffer);
	glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, Target.SrgbView, 0);
}

void FSceneRenderer::DeleteTarget(FTarget& Target)
{
	glDeleteFramebuffers(1, &Target.SrgbFramebuffer);
	glDeleteTextures(1, &Target.SrgbView);
	glDeleteFramebuffers(1, &Target.Framebuffer);
	glDeleteTextures(1, &Target.Color);
	glDeleteTextures(1, &Target.Depth);
	Target = FTarget();
}

void FSceneRenderer::DeleteSections(FMeshCache& Cache)
{
	for (FSectionBuffers& Section : Cache.Sections)
	{
		glDeleteVertexArrays(1, &Section.VertexArray);
		glDeleteBuffers(1, &Section.VertexBuffer);
		glDeleteBuffers(1, &Section.IndexBuffer);
	}
	Cache.Sections.Empty();
}

const FSceneRenderer::FSectionBuffers* FSceneRenderer::GetSection(const UProceduralMeshComponent& Component, int32 SectionIndex)
{
	FMeshCache& Cache = MeshCaches.FindOrAdd(&Component);
	Cache.bUsed = true;
	if (Cache.Sections.Num() != Component.GetNumSections() || Cache.Revision != Component.GetGeometryRevision())
	{
		DeleteSections(Cache);
		Cache.Revision = Component.GetGeometryRevision();
		Cache.Sections.SetNum(Component.GetNumSections());
	}
	FSectionBuffers& Buffers = Cache.Sections[SectionIndex];
	if (Buffers.VertexArray)
	{
		return &Buffers;
	}
	const FProcMeshSection* Section = Component.GetProcMeshSection(SectionIndex);
	TArray<FVertex> Vertices;
	Vertices.SetNum(Section->Vertices.Num());
	TArray<FVector> Normals = Section->Normals;
	if (Normals.Num() != Section->Vertices.Num())
	{
		// Without normals, each vertex takes the sum of its triangles' front-facing normals.
		Normals.Init(FVector::ZeroVector, Section->Vertices.Num());
		for (int32 Index = 0; Index + 2 < Section->Triangles.Num(); Index += 3)
		{
			const int32 A = Section->Triangles[Index];
			const int32 B = Section->Triangles[Index + 1];
			const int32 C = Section->Triangles[Index + 2];
			const FVector Face = FVector::CrossProduct(Section->Vertices[B] - Section->Vertices[A], Section->Vertices[C] - Section->Vertices[A]);
			Normals[A] += Face;
			Normals[B] += Face;
			Normals[C] += Face;
		}
	}
	for (int32 Index = 0; Index < Vertices.Num(); ++Index)
	{
		const FVector& Position = Section->Vertices[Index];
		const FVector Normal = Normals[Index].GetSafeNormal();
		const FLinearColor Color = Section->VertexColors.IsValidIndex(Index) ? Section->VertexColors[Index] : FLinearColor::White;
		Vertices[Index] = {{static_cast<float>(Position.X), static_cast<float>(Position.Y), static_cast<float>(Position.Z)},
			{static_cast<float>(Normal.X), static_cast<float>(Normal.Y), static_cast<float>(Normal.Z)}, {Color.R, Color.G, Color.B, Color.A}};
	}
	glGenVertexArrays(1, &Buffers.VertexArray);
	glGenBuffers(1, &Buffers.VertexBuffer);
	glGenBuffers(1, &Buffers.IndexBuffer);
	glBindVertexArray(Buffers.VertexArray);
	glBindBuffer(GL_ARRAY_BUFFER, Buffers.VertexBuffer);
	glBufferData(GL_ARRAY_BUFFER, Vertices.Num() * sizeof(FVertex), Vertices.GetData(), GL_STATIC_DRAW);
	SetVertexLayout(Buffers.VertexBuffer);
	glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, Buffers.IndexBuffer);
	glBufferData(GL_ELEMENT_ARRAY_BUFFER, Section->Triangles.Num() * sizeof(int32), Section->Triangles.GetData(), GL_STATIC_DRAW);
	glBindVertexArray(0);
	Buffers.IndexCount = Section->Triangles.Num();
	return &Buffers;
}

void FSceneRenderer::EvictUnusedMeshes()
{
	TArray<const UProceduralMeshComponent*> Unused;
	for (auto& Pair : MeshCaches)
	{
		if (!Pair.Value.bUsed)
		{
			DeleteSections(Pair.Value);
			Unused.Add(Pair.Key);
		}
		Pair.Value.bUsed = false;
	}
	for (const UProceduralMeshComponent* Component : Unused)
	{
		MeshCaches.Remove(Component);
	}
}

float FSceneRenderer::FixedExposure(const FPostProcessSettings& Settings)
{
	// As if the eyes had adapted to mid grey, whatever the scene's brightness.
	return static_cast<float>(std::exp2(Settings.AutoExposureBias - 1.0));
}

float FSceneRenderer::MeasureExposure(const FPostProcessSettings& Settings, uint32 SceneColor)
{
	// The scene's mean log luminance, measured over blocks of it, decides how bright the frame is shown.
	ResizeTarget(LuminanceTarget, FIntPoint(LuminanceWidth, LuminanceHeight), GL_R32F, false);
	glBindFramebuffer(GL_FRAMEBUFFER, LuminanceTarget.Framebuffer);
	glViewport(0, 0, LuminanceWidth, LuminanceHeight);
	LuminanceProgram.Use();
	glActiveTexture(GL_TEXTURE0);
	glBindTexture(GL_TEXTURE_2D, SceneColor);
	glUniform1i(LuminanceProgram.Uniform("SceneColor"), 0);
	glBindVertexArray(EmptyVertexArray);
	glDrawArrays(GL_TRIANGLES, 0, 3);
	TArray<float> Blocks;
	Blocks.SetNum(LuminanceWidth * LuminanceHeight);
	glReadPixels(0, 0, LuminanceWidth, LuminanceHeight, GL_RED, GL_FLOAT, Blocks.GetData());
	double LogSum = 0.0;
	for (const float Block : Blocks)
	{
		LogSum += Block;
	}
	const double Mean = std::exp2(LogSum / (LuminanceWidth * LuminanceHeight));
	// The adaptation range is given in EV100.
	const double MinBrightness = FMath::Max(EV100ToLuminance(Settings.AutoExposureMinBrightness), 1e-4);
	const double MaxBrightness = FMath::Max(EV100ToLuminance(Settings.AutoExposureMaxBrightness), MinBrightness);
	const double Adapted = FMath::Clamp(Mean, MinBrightness, MaxBrightness);
	return static_cast<float>(0.18 / Adapted * std::exp2(Settings.AutoExposureBias - 1.0));
}

// Boxes drawn in one call: instances [First, First + Count) of the frame's instance buffer.
struct FSceneRenderer::FBatch
{
	FDrawKey Key;
	int32 First = 0;
	int32 Count = 0;
	// From the camera, for drawing translucent boxes back to front.
	double Distance = 0.0;
};

// What one frame works with, from the lights in view to the tone mapping.
struct FSceneRenderer::FFrame
{
	const FRenderScene& Scene;
	const FSceneView& View;
	FIntPoint SceneSize;
	FViewFrame Camera;
	// Indices of the local lights whose reach is in view; the shaders' list of them, after a black one; where each
	// scene light is in that list (0 where it is not).
	TArray<int32> Candidates;
	TArray<FLightData> LightData;
	TArray<int32> LightSlots;
	TArray<FInstanceData> Instances;
	TArray<FBatch> Opaque;
	// The same boxes for the depth pass.
	TArray<FBatch> OpaqueDepths;
	TArray<FBatch> Translucent;
	TArray<const FRenderMeshSection*> OpaqueSections;
	TArray<const FRenderMeshSection*> TranslucentSections;
	// The sun's shadow: its casters (instances [ShadowFirst, ShadowFirst + ShadowCount) and sections), the matrix to
	// its clip space and the one to its texture.
	bool bShadow = false;
	float ShadowRadius = 0.0f;
	FMatrix4 ShadowClip;
	FMatrix4 ShadowTexture;
	int32 ShadowFirst = 0;
	int32 ShadowCount = 0;
	TArray<const FRenderMeshSection*> ShadowSections;
	// The local lights with shadow cubes (scene indices, by cube), each with its casters: instances [First, First +
	// Count) and sections.
	struct FLocalShadow
	{
		int32 Light = 0;
		int32 First = 0;
		int32 Count = 0;
		TArray<const FRenderMeshSection*> Sections;
	};
	TArray<FLocalShadow> LocalShadows;
	int32 LocalShadowFaceSize = 0;
	bool bLocalShadowsFiltered = false;
	FRenderStats Stats;
	// Whether a light in view has a falloff exponent in place of the inverse square law.
	bool bExponentFalloff = false;
	// The post-process settings in effect; whether the scene pass draws straight into the output, tone mapped.
	FPostProcessSettings Settings;
	bool bDrawToneMapped = false;
	// Whether the draws under way are translucent; their surface programs, without and with a highlight, by number of
	// local lights (null until first used in the pass); and the one in use.
	bool bTranslucentSurfaces = false;
	const FGLProgram* SurfaceVariants[2][2][SceneShaders::MaxLightsPerSurface + 1] = {};
	const FGLProgram* Surface = nullptr;

	FFrame(const FRenderScene& InScene, const FSceneView& InView, const FIntPoint& InSceneSize)
		: Scene(InScene), View(InView), SceneSize(InSceneSize), Camera(InView, InSceneSize)
	{
	}
	bool IsVisible(const FBox& Bounds) const { return Camera.IsVisible(Bounds.GetCenter() - View.Location, Bounds.GetExtent()); }
};

FRenderStats FSceneRenderer::Render(const FRenderScene& Scene, const FSceneView& View)
{
	OutputSize = FIntPoint(FMath::Max(View.Size.X, 1), FMath::Max(View.Size.Y, 1));
	const float ScreenPercentage = FMath::Clamp(ConsoleFloat(TEXT("r.ScreenPercentage"), 100.0f), 10.0f, 200.0f);
	const FIntPoint SceneSize(FMath::Max(1, static_cast<int32>(OutputSize.X * ScreenPercentage / 100.0f)),
		FMath::Max(1, static_cast<int32>(OutputSize.Y * ScreenPercentage / 100.0f)));
	ResizeTarget(SceneTarget, SceneSize, GL_R11F_G11F_B10F, true);
	ResizeTarget(OutputTarget, OutputSize, GL_RGBA8, false);
	AddSrgbView(OutputTarget);
	FFrame Frame(Scene, View, SceneSize);
	Frame.Settings = View.FinalPostProcessSettings;
	Profiler.BeginFrame();
	PrepareLights(Frame);
	PrepareShadow(Frame);
	BatchSurfaces(Frame);
	{
		const FScopedGPUEvent Event(Profiler, TEXT("ShadowDepths"));
		DrawShadowMap(Frame);
	}
	{
		const FScopedGPUEvent Event(Profiler, TEXT("LocalShadowDepths"));
		DrawLocalShadowMaps(Frame);
	}
	// With image effects, the tone-mapped picture goes to their source first.
	const FPostProcessChain::FPasses Passes = FPostProcessChain::Choose(Frame.Settings, View.AntiAliasingMethod, HasCameraMotion(View));
	if (Passes.IsAnyOn())
	{
		ResizeTarget(PostSourceTarget, OutputSize, GL_RGBA8, false);
		AddSrgbView(PostSourceTarget);
	}
	const FTarget& ToneTarget = Passes.IsAnyOn() ? PostSourceTarget : OutputTarget;

	// Where nothing translucent blends over the lit scene, it is tone mapped as it is drawn, which saves a pass over
	// every pixel; its exposure is metered on a small picture of it first.
	const bool bToneMapInPlace = SceneSize == OutputSize && Frame.Translucent.IsEmpty()
		&& Frame.TranslucentSections.IsEmpty();
	if (bToneMapInPlace)
	{
		{
			const FScopedGPUEvent Event(Profiler, TEXT("ExposureMetering"));
			MeterScene(Frame);
		}
		if (!DirectFramebuffer)
		{
			glGenFramebuffers(1, &DirectFramebuffer);
		}
		glBindFramebuffer(GL_FRAMEBUFFER, DirectFramebuffer);
		glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, ToneTarget.SrgbView, 0);
		glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, SceneTarget.Depth, 0);
		glEnable(GL_FRAMEBUFFER_SRGB);
		Frame.bDrawToneMapped = true;
	}
	else
	{
		glBindFramebuffer(GL_FRAMEBUFFER, SceneTarget.Framebuffer);
	}

	// The lit scene: opaque surfaces, the sky behind them, then water and glass over both.
	glViewport(0, 0, SceneSize.X, SceneSize.Y);
	BeginScenePass();
	{
		const FScopedGPUEvent Event(Profiler, TEXT("BasePass"));
		DrawOpaque(Frame, true);
	}
	{
		const FScopedGPUEvent Event(Profiler, TEXT("Sky"));
		DrawSky(Frame);
	}
	{
		const FScopedGPUEvent Event(Profiler, TEXT("Translucency"));
		DrawTranslucent(Frame);
	}
	EndScenePass();
	glDisable(GL_FRAMEBUFFER_SRGB);
	EvictUnusedMeshes();
	if (!bToneMapInPlace)
	{
		const FScopedGPUEvent Event(Profiler, TEXT("Tonemap"));
		ToneMap(Frame, ToneTarget);
	}
	if (Passes.IsAnyOn())
	{
		const FScopedGPUEvent Event(Profiler, TEXT("PostProcessing"));
		PostProcess(Frame, Passes);
	}
	RememberCamera(Frame);
	Profiler.EndFrame();
	return Frame.Stats;
}

bool FSceneRenderer::HasCameraMotion(const FSceneView& View) const
{
	// A frame long ago (a pause, a travel) or of the same moment (a second picture of it) has nothing to blur.
	constexpr float MaxFrameSeconds = 0.25f;
	const float Elapsed = View.TimeSeconds - PreviousTime;
	return bHasPreviousCamera && Elapsed > 0.0f && Elapsed <= MaxFrameSeconds;
}

void FSceneRenderer::RememberCamera(const FFrame& Frame)
{
	std::memcpy(PreviousViewProjection, Frame.Camera.ViewProjection.M, sizeof(PreviousViewProjection));
	PreviousLocation = Frame.View.Location;
	PreviousTime = Frame.View.TimeSeconds;
	bHasPreviousCamera = true;
}

void FSceneRenderer::PostProcess(FFrame& Frame, const FPostProcessChain::FPasses& Passes)
{
	// From this frame's clip space to the same point's place in the last frame's (relative to where its camera was):
	// the blur follows the camera's turning and its movement.
	FMatrix4 Previous;
	std::memcpy(Previous.M, PreviousViewProjection, sizeof(Previous.M));
	FMatrix4 Moved;
	const FVector Step = Frame.View.Location - PreviousLocation;
	Moved.M[0] = Moved.M[5] = Moved.M[10] = Moved.M[15] = 1.0f;
	Moved.M[12] = static_cast<float>(Step.X);
	Moved.M[13] = static_cast<float>(Step.Y);
	Moved.M[14] = static_cast<float>(Step.Z);
	const FMatrix4 ClipToPrevious = Previous * (Moved * Frame.Camera.InverseViewProjection);
	const int32 DrawCalls =
		PostProcessChain.Apply(Passes, PostSourceTarget.Color, SceneTarget.Depth, OutputTarget.Framebuffer, OutputSize, ClipToPrevious.M);
	if (DrawCalls < 0)
	{
		// The picture without its effects rather than none.
		glBindFramebuffer(GL_READ_FRAMEBUFFER, PostSourceTarget.Framebuffer);
		glBindFramebuffer(GL_DRAW_FRAMEBUFFER, OutputTarget.Framebuffer);
		glBlitFramebuffer(0, 0, OutputSize.X, OutputSize.Y, 0, 0, OutputSize.X, OutputSize.Y, GL_COLOR_BUFFER_BIT, GL_NEAREST);
		return;
	}
	Frame.Stats.PostProcessPasses = DrawCalls;
}

void FSceneRenderer::PrepareLights(FFrame& Frame) const
{
	// Local lights whose reach is in view, relative to the camera for the shaders.
	const TArray<FRenderLight>& Lights = Frame.Scene.Lights;
	// Without dynamic global illumination the bounce of local lights is only hinted at.
	const bool bIndirect = ConsoleFloat(TEXT("r.Lumen.DiffuseIndirect.Allow"), 1.0f) != 0.0f;
	const float BounceShare = (bIndirect ? IndirectShare : IndirectShare * 0.5f) / UE_PI;
	for (int32 Index = 0; Index < Lights.Num(); ++Index)
	{
		if (Frame.Camera.IsVisible(Lights[Index].Position - Frame.View.Location, FVector(Lights[Index].Radius)))
		{
			Frame.Candidates.Add(Index);
		}
	}
	// Past what the frame's list holds, the nearest lights are kept.
	if (Frame.Candidates.Num() > SceneShaders::MaxFrameLights - 1)
	{
		std::sort(Frame.Candidates.begin(), Frame.Candidates.end(), [&Lights, &Frame](int32 A, int32 B) {
			return FVector::DistSquared(Lights[A].Position, Frame.View.Location) < FVector::DistSquared(Lights[B].Position, Frame.View.Location);
		});
		Frame.Candidates.SetNum(SceneShaders::MaxFrameLights - 1);
	}
	ChooseLocalShadows(Frame);
	// The frame's list of lights starts with a black one, for the lights a surface does not have.
	Frame.LightData.Add(FLightData());
	Frame.LightSlots.Init(0, Lights.Num());
	for (const int32 Index : Frame.Candidates)
	{
		const FRenderLight& Light = Lights[Index];
		const FVector Relative = Light.Position - Frame.View.Location;
		Frame.LightSlots[Index] = Frame.LightData.Num();
		Frame.bExponentFalloff |= !Light.bInverseSquaredFalloff;
		// Candelas over square metres give lux; distances are in centimetres.
		const FLinearColor Color = Light.Color * (Light.Candelas * 10000.0f);
		const float InverseRadiusSquared = Light.Radius > 0.0f ? 1.0f / (Light.Radius * Light.Radius) : FLT_MAX;
		const FLightCone Cone = MakeLightCone(Light);
		// A shadow cube's layer rides on the smooth-edge flag: twice one more than the layer is added.
		int32 ShadowLayer = -1;
		for (int32 Cube = 0; Cube < Frame.LocalShadows.Num(); ++Cube)
		{
			ShadowLayer = Frame.LocalShadows[Cube].Light == Index ? Cube : ShadowLayer;
		}
		const float SmoothAndShadow = (Cone.bSmooth ? 1.0f : 0.0f) + 2.0f * static_cast<float>(ShadowLayer + 1);
		Frame.LightData.Add({{static_cast<float>(Relative.X), static_cast<float>(Relative.Y), static_cast<float>(Relative.Z), InverseRadiusSquared},
			{Color.R, Color.G, Color.B, Light.SpecularScale},
			{static_cast<float>(-Light.Direction.X), static_cast<float>(-Light.Direction.Y), static_cast<float>(-Light.Direction.Z), SmoothAndShadow},
			{Cone.Scale, Cone.Offset, Light.bInverseSquaredFalloff ? -1.0f : FMath::Max(Light.FalloffExponent, 0.0f), Cone.Emitted * BounceShare}});
	}
	Frame.Stats.VisibleLights = Frame.Candidates.Num();
}

void FSceneRenderer::PrepareShadow(FFrame& Frame) const
{
	const int32 Quality = FMath::Clamp(static_cast<int32>(ConsoleFloat(TEXT("sg.ShadowQuality"), 3.0f)), 0, 4);
	if (Frame.Scene.DirectionalLights.IsEmpty() || !Frame.Scene.DirectionalLights[0].bCastShadows || Quality == 0)
	{
		return;
	}
	// An orthographic view along the light over a square ahead of the camera, in camera-relative coordinates; depth
	// runs along the light from 0 (towards the light) to 1.
	Frame.bShadow = true;
	Frame.ShadowRadius = ShadowDistances[Quality];
	const FVector Along = Frame.Scene.DirectionalLights[0].Direction.GetSafeNormal();
	const FVector Side = FVector::CrossProduct(FMath::Abs(Along.Z) > 0.9 ? FVector(1.0, 0.0, 0.0) : FVector(0.0, 0.0, 1.0), Along).GetSafeNormal();
	const FVector Up = FVector::CrossProduct(Along, Side);
	const FVector Focus = Frame.Camera.Forward * (Frame.ShadowRadius * 0.5);
	const double Radius = Frame.ShadowRadius;
	const double DepthRange = Radius * 4.0;
	const FVector Rows[3] = {Side / Radius, Up / Radius, Along / (2.0 * DepthRange)};
	const double Offsets[3] = {-FVector::DotProduct(Focus, Side) / Radius, -FVector::DotProduct(Focus, Up) / Radius,
		(DepthRange - FVector::DotProduct(Focus, Along)) / (2.0 * DepthRange)};
	for (int32 Row = 0; Row < 3; ++Row)
	{
		const float Scale = Row < 2 ? 0.5f : 1.0f;
		const float Shift = Row < 2 ? 0.5f : 0.0f;
		const float Values[4] = {static_cast<float>(Rows[Row].X), static_cast<float>(Rows[Row].Y), static_cast<float>(Rows[Row].Z),
			static_cast<float>(Offsets[Row])};
		for (int32 Column = 0; Column < 4; ++Column)
		{
			Frame.ShadowClip.M[Column * 4 + Row] = Values[Column];
			Frame.ShadowTexture.M[Column * 4 + Row] = Values[Column] * Scale + (Column == 3 ? Shift : 0.0f);
		}
	}
	Frame.ShadowClip.M[15] = 1.0f;
	Frame.ShadowTexture.M[15] = 1.0f;
}

void FSceneRenderer::DrawShadowMap(FFrame& Frame)
{
	if (!Frame.bShadow)
	{
		return;
	}
	const int32 Size = Frame.ShadowRadius > 5000.0f ? 2048 : 1024;
	ResizeShadowMap(Size);
	glBindFramebuffer(GL_FRAMEBUFFER, ShadowFramebuffer);
	glViewport(0, 0, Size, Size);
	glDepthMask(GL_TRUE);
	glClearDepth(1.0);
	glClear(GL_DEPTH_BUFFER_BIT);
	glEnable(GL_DEPTH_TEST);
	glDepthFunc(GL_LESS);
	glDisable(GL_CULL_FACE);
	// Slopes facing away from the light would shadow themselves without a push back.
	glEnable(GL_POLYGON_OFFSET_FILL);
	glPolygonOffset(2.0f, 4.0f);
	DepthProgram.Use();
	glUniformMatrix4fv(DepthProgram.Uniform("ViewProjection"), 1, GL_FALSE, Frame.ShadowClip.M);
	glUniform1f(DepthProgram.Uniform("DepthNudge"), 0.0f);
	glBindVertexArray(CubeVertexArray);
	glDrawElementsInstancedBaseInstance(GL_TRIANGLES, 36, GL_UNSIGNED_SHORT, nullptr, Frame.ShadowCount, static_cast<GLuint>(Frame.ShadowFirst));
	++Frame.Stats.DrawCalls;
	Frame.Stats.Triangles += 12 * Frame.ShadowCount;
	for (const FRenderMeshSection* Section : Frame.ShadowSections)
	{
		glDrawElements(GL_TRIANGLES, BindSection(Frame, *Section, NoLights()), GL_UNSIGNED_INT, nullptr);
		++Frame.Stats.DrawCalls;
	}
	glDisable(GL_POLYGON_OFFSET_FILL);
}

bool FSceneRenderer::HasShadowedLight(const FFrame& Frame, const FSurfaceLights& Lights)
{
	for (const int32 Light : Lights)
	{
		for (const FFrame::FLocalShadow& Shadow : Frame.LocalShadows)
		{
			if (Light >= 0 && Shadow.Light == Light)
			{
				return true;
			}
		}
	}
	return false;
}

void FSceneRenderer::ChooseLocalShadows(FFrame& Frame) const
{
	// The lights in view whose components cast shadows, nearest the camera first, as many as the quality allows.
	const int32 Quality = FMath::Clamp(static_cast<int32>(ConsoleFloat(TEXT("sg.ShadowQuality"), 3.0f)), 0, 4);
	const int32 Budget = FLocalShadowMaps::GetBudget(Quality);
	const TArray<FRenderLight>& Lights = Frame.Scene.Lights;
	TArray<int32> Casting;
	for (const int32 Index : Frame.Candidates)
	{
		if (Lights[Index].bCastShadows && Lights[Index].Radius > 0.0f)
		{
			Casting.Add(Index);
		}
	}
	std::sort(Casting.begin(), Casting.end(), [&Lights, &Frame](int32 A, int32 B) {
		return FVector::DistSquared(Lights[A].Position, Frame.View.Location) < FVector::DistSquared(Lights[B].Position, Frame.View.Location);
	});
	for (int32 Index = 0; Index < FMath::Min(Casting.Num(), Budget); ++Index)
	{
		Frame.LocalShadows.AddDefaulted_GetRef().Light = Casting[Index];
	}
	Frame.LocalShadowFaceSize = FLocalShadowMaps::GetFaceSize(Quality);
	Frame.bLocalShadowsFiltered = FLocalShadowMaps::IsFiltered(Quality);
}

void FSceneRenderer::DrawLocalShadowMaps(FFrame& Frame)
{
	if (Frame.LocalShadows.IsEmpty())
	{
		return;
	}
	LocalShadowMaps.Resize(Frame.LocalShadows.Num(), Frame.LocalShadowFaceSize, Frame.bLocalShadowsFiltered);
	for (int32 Cube = 0; Cube < Frame.LocalShadows.Num(); ++Cube)
	{
		const FFrame::FLocalShadow& Shadow = Frame.LocalShadows[Cube];
		const FRenderLight& Light = Frame.Scene.Lights[Shadow.Light];
		const FVector Relative = Light.Position - Frame.View.Location;
		for (int32 Face = 0; Face < 6; ++Face)
		{
			if (!FLocalShadowMaps::IsFaceLit(Face, Light.Direction, Light.CosOuterCone))
			{
				continue;
			}
			LocalShadowMaps.BeginFace(Cube, Face, Relative, Light.Radius);
			glBindVertexArray(CubeVertexArray);
			glDrawElementsInstancedBaseInstance(GL_TRIANGLES, 36, GL_UNSIGNED_SHORT, nullptr, Shadow.Count, static_cast<GLuint>(Shadow.First));
			++Frame.Stats.DrawCalls;
			Frame.Stats.Triangles += 12 * Shadow.Count;
			for (const FRenderMeshSection* Section : Shadow.Sections)
			{
				glDrawElements(GL_TRIANGLES, BindSection(Frame, *Section, NoLights()), GL_UNSIGNED_INT, nullptr);
				++Frame.Stats.DrawCalls;
			}
		}
	}
	LocalShadowMaps.EndFaces();
	Frame.Stats.ShadowedLights = Frame.LocalShadows.Num();
}

void FSceneRenderer::ResizeShadowMap(int32 Size)
{
	if (ShadowMapSize == Size)
	{
		return;
	}
	glDeleteFramebuffers(1, &ShadowFramebuffer);
	glDeleteTextures(1, &ShadowMap);
	ShadowMapSize = Size;
	ShadowMap = MakeClampedTexture2D(GL_DEPTH_COMPONENT32F, Size, Size, GL_LINEAR);
	// Sampling compares with the map, filtered over the four nearest texels.
	glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
	glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
	glGenFramebuffers(1, &ShadowFramebuffer);
	glBindFramebuffer(GL_FRAMEBUFFER, ShadowFramebuffer);
	glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, ShadowMap, 0);
	glDrawBuffer(GL_NONE);
	glReadBuffer(GL_NONE);
}

void FSceneRenderer::BatchSurfaces(FFrame& Frame) const
{
	// Visible boxes, grouped by what they are drawn with: material, lights, and whether their matrix mirrors (which
	// turns their faces around). Translucent boxes are drawn one by one, back to front.
	const FRenderScene& Scene = Frame.Scene;
	const FVector& ViewLocation = Frame.View.Location;
	std::map<FDrawKey, TArray<int32>> Groups;
	// Shadow casters out of view keep no lights.
	TArray<FSurfaceLights> BoxLights;
	BoxLights.Init(NoLights(), Scene.Boxes.Num());
	for (int32 Index = 0; Index < Scene.Boxes.Num(); ++Index)
	{
		const FRenderBox& Box = Scene.Boxes[Index];
		if (!Frame.IsVisible(Box.WorldBounds))
		{
			continue;
		}
		FSurfaceLights& Lights = BoxLights[Index];
		PickLights(Scene.Lights, Frame.Candidates, Box.WorldBounds, Lights);
		FDrawKey Key;
		Key.MaterialIndex = Box.MaterialIndex;
		Key.bMirrored = Box.LocalToWorld.Determinant() < 0.0 ? 1 : 0;
		Key.LightCount = CountLights(Lights);
		Key.bShadowedLight = HasShadowedLight(Frame, Lights) ? 1 : 0;
		if (Scene.Materials[Box.MaterialIndex].IsTranslucent())
		{
			Frame.Translucent.Add({Key, Index, 1, FVector::Dist(Box.WorldBounds.GetCenter(), ViewLocation)});
			continue;
		}
		Groups[Key].Add(Index);
	}
	auto AddInstance = [&Frame, &Scene, &ViewLocation, &BoxLights](int32 Index) {
		FillInstance(Frame.Instances.AddDefaulted_GetRef(), Scene.Boxes[Index].LocalToWorld, Scene.Boxes[Index].Reveal, Scene.Boxes[Index].Distant, ViewLocation, BoxLights[Index],
			Frame.LightSlots);
	};
	// Near boxes first, so that the depth test turns away what they hide.
	const auto NearerFirst = [&Scene, &ViewLocation](int32 A, int32 B) {
		return Scene.Boxes[A].WorldBounds.ComputeSquaredDistanceToPoint(ViewLocation)
			< Scene.Boxes[B].WorldBounds.ComputeSquaredDistanceToPoint(ViewLocation);
	};
	TArray<int32> OpaqueByFacing[2];
	for (auto& [Key, Group] : Groups)
	{
		std::sort(Group.begin(), Group.end(), NearerFirst);
		Frame.Opaque.Add({Key, Frame.Instances.Num(), Group.Num(), 0.0});
		for (int32 Index : Group)
		{
			AddInstance(Index);
		}
		OpaqueByFacing[Key.bMirrored].Append(Group);
	}
	// Depths need no material or lights: every opaque box in one call per way its faces turn.
	for (int32 Mirrored = 0; Mirrored < 2; ++Mirrored)
	{
		TArray<int32>& Boxes = OpaqueByFacing[Mirrored];
		if (Boxes.IsEmpty())
		{
			continue;
		}
		std::sort(Boxes.begin(), Boxes.end(), NearerFirst);
		FDrawKey Key;
		Key.bMirrored = Mirrored;
		Frame.OpaqueDepths.Add({Key, Frame.Instances.Num(), Boxes.Num(), 0.0});
		for (int32 Index : Boxes)
		{
			AddInstance(Index);
		}
	}
	std::sort(Frame.Translucent.begin(), Frame.Translucent.end(), [](const FBatch& A, const FBatch& B) { return A.Distance > B.Distance; });
	for (FBatch& Batch : Frame.Translucent)
	{
		const int32 Index = Batch.First;
		Batch.First = Frame.Instances.Num();
		AddInstance(Index);
	}
	// Shadow casters need not be in view: everything opaque near the shadowed area that casts shadows.
	const double CasterReach = Frame.ShadowRadius * 2.0;
	const FVector ShadowCenter = ViewLocation + Frame.Camera.Forward * (Frame.ShadowRadius * 0.5);
	Frame.ShadowFirst = Frame.Instances.Num();
	for (int32 Index = 0; Frame.bShadow && Index < Scene.Boxes.Num(); ++Index)
	{
		const FRenderBox& Box = Scene.Boxes[Index];
		if (Box.bCastShadow && !Scene.Materials[Box.MaterialIndex].IsTranslucent() &&
			Box.WorldBounds.ComputeSquaredDistanceToPoint(ShadowCenter) < CasterReach * CasterReach)
		{
			AddInstance(Index);
		}
	}
	Frame.ShadowCount = Frame.Instances.Num() - Frame.ShadowFirst;
	// Each shadowed local light's casters: everything opaque that casts shadows within its reach.
	for (FFrame::FLocalShadow& Shadow : Frame.LocalShadows)
	{
		const FRenderLight& Light = Scene.Lights[Shadow.Light];
		const double ReachSquared = static_cast<double>(Light.Radius) * Light.Radius;
		Shadow.First = Frame.Instances.Num();
		for (int32 Index = 0; Index < Scene.Boxes.Num(); ++Index)
		{
			const FRenderBox& Box = Scene.Boxes[Index];
			if (Box.bCastShadow && !Scene.Materials[Box.MaterialIndex].IsTranslucent()
				&& Box.WorldBounds.ComputeSquaredDistanceToPoint(Light.Position) < ReachSquared)
			{
				AddInstance(Index);
			}
		}
		Shadow.Count = Frame.Instances.Num() - Shadow.First;
		for (const FRenderMeshSection& Section : Scene.MeshSections)
		{
			if (Section.bCastShadow && !Scene.Materials[Section.MaterialIndex].IsTranslucent()
				&& Section.WorldBounds.ComputeSquaredDistanceToPoint(Light.Position) < ReachSquared)
			{
				Shadow.Sections.Add(&Section);
			}
		}
	}
	glBindBuffer(GL_ARRAY_BUFFER, InstanceBuffer);
	glBufferData(GL_ARRAY_BUFFER, FMath::Max(Frame.Instances.Num(), 1) * sizeof(FInstanceData), Frame.Instances.GetData(), GL_STREAM_DRAW);
	// The block is bound whole; only the frame's lights are written, in fresh storage.
	glBindBufferBase(GL_UNIFORM_BUFFER, 0, LightBuffer);
	glBufferData(GL_UNIFORM_BUFFER, SceneShaders::MaxFrameLights * sizeof(FLightData), nullptr, GL_STREAM_DRAW);
	glBufferSubData(GL_UNIFORM_BUFFER, 0, Frame.LightData.Num() * sizeof(FLightData), Frame.LightData.GetData());

	for (const FRenderMeshSection& Section : Scene.MeshSections)
	{
		const bool bTranslucent = Scene.Materials[Section.MaterialIndex].IsTranslucent();
		if (Frame.IsVisible(Section.WorldBounds))
		{
			(bTranslucent ? Frame.TranslucentSections : Frame.OpaqueSections).Add(&Section);
		}
		if (Frame.bShadow && Section.bCastShadow && !bTranslucent && Section.WorldBounds.ComputeSquaredDistanceToPoint(ShadowCenter) < CasterReach * CasterReach)
		{
			Frame.ShadowSections.Add(&Section);
		}
	}
	std::sort(Frame.TranslucentSections.begin(), Frame.TranslucentSections.end(), [&ViewLocation](const FRenderMeshSection* A, const FRenderMeshSection* B) {
		return FVector::DistSquared(A->WorldBounds.GetCenter(), ViewLocation) > FVector::DistSquared(B->WorldBounds.GetCenter(), ViewLocation);
	});
}

void FSceneRenderer::BeginSurfaces(FFrame& Frame, bool bTranslucent) const
{
	Frame.bTranslucentSurfaces = bTranslucent;
	for (auto& Shadowed : Frame.SurfaceVariants)
	{
		for (auto& Programs : Shadowed)
		{
			std::fill(std::begin(Programs), std::end(Programs), nullptr);
		}
	}
	Frame.Surface = nullptr;
}

void FSceneRenderer::UseSurfaceProgram(FFrame& Frame, const FRenderMaterial& Material, int32 LightCount, bool bShadowedLight)
{
	using namespace SceneShaders;
	const bool bSpecular = SpecularPowerOf(Material) > 0.0f;
	const FGLProgram*& Program = Frame.SurfaceVariants[bShadowedLight ? 1 : 0][bSpecular ? 1 : 0][LightCount];
	if (!Program)
	{
		// A program's first draw of the pass gives it the frame's uniforms.
		FSurfaceVariant Variant;
		Variant.bTranslucent = Frame.bTranslucentSurfaces;
		Variant.Sun = Frame.Scene.DirectionalLights.IsEmpty() ? ESunLighting::None
			: Frame.bShadow										 ? ESunLighting::LitAndShadowed
																 : ESunLighting::Lit;
		Variant.bSpecular = bSpecular;
		Variant.bExponentFalloff = Frame.bExponentFalloff;
		Variant.bToneMapped = Frame.bDrawToneMapped && !Frame.bTranslucentSurfaces;
		Variant.bGradingPowers = Variant.bToneMapped && HasGradingPowers(Frame.Settings);
		Variant.Fog = FogKindOf(Frame.Scene.Fog);
		Variant.LightCount = LightCount;
		Variant.bLocalShadows = bShadowedLight;
		Program = &GetSurfaceProgram(Variant);
		Program->Use();
		SetFrameUniforms(Frame, *Program);
		if (Variant.bToneMapped)
		{
			SetToneUniforms(Frame, *Program);
		}
	}
	else if (Program != Frame.Surface)
	{
		Program->Use();
	}
	Frame.Surface = Program;
	SetMaterialUniforms(*Program, Material);
}

void FSceneRenderer::SetFrameUniforms(const FFrame& Frame, const FGLProgram& SurfaceProgram) const
{
	const FRenderScene& Scene = Frame.Scene;
	glUniformMatrix4fv(SurfaceProgram.Uniform("ViewProjection"), 1, GL_FALSE, Frame.Camera.ViewProjection.M);
	glUniform1f(SurfaceProgram.Uniform("DepthNudge"), CoplanarDepthNudge);
	glUniform1f(SurfaceProgram.Uniform("TimeSeconds"), Frame.View.TimeSeconds);
	// Water has one reflection, of the sky; any reflection method but "off" keeps it.
	glUniform1f(SurfaceProgram.Uniform("WaterReflection"), ConsoleFloat(TEXT("r.Water.SingleLayer.Reflection"), 1.0f) != 0.0f ? 1.0f : 0.0f);
	const int32 DirectionalCount = FMath::Min(Scene.DirectionalLights.Num(), 2);
	glUniform1i(SurfaceProgram.Uniform("DirectionalCount"), DirectionalCount);
	for (int32 Index = 0; Index < DirectionalCount; ++Index)
	{
		const FRenderDirectionalLight& Light = Scene.DirectionalLights[Index];
		const float Direction[3] = {static_cast<float>(Light.Direction.X), static_cast<float>(Light.Direction.Y), static_cast<float>(Light.Direction.Z)};
		glUniform3fv(SurfaceProgram.Uniform(Index == 0 ? "DirectionalDirection[0]" : "DirectionalDirection[1]"), 1, Direction);
		SetColor(SurfaceProgram.Uniform(Index == 0 ? "DirectionalIlluminance[0]" : "DirectionalIlluminance[1]"), Light.Illuminance);
	}
	SetColor(SurfaceProgram.Uniform("AmbientUpper"), Scene.Sky.AmbientUpper);
	SetColor(SurfaceProgram.Uniform("AmbientLower"), Scene.Sky.AmbientLower);
	SetColor(SurfaceProgram.Uniform("SkyZenith"), Scene.Sky.bAtmosphere ? Scene.Sky.ZenithLuminance : Scene.Sky.AmbientUpper);
	SetFogUniforms(SurfaceProgram, Scene, Frame.View.Location);
	SetColor(SurfaceProgram.Uniform("DistantIlluminance"), Scene.DistantIlluminance);
	glUniformMatrix4fv(SurfaceProgram.Uniform("ShadowMatrix"), 1, GL_FALSE, Frame.ShadowTexture.M);
	glActiveTexture(GL_TEXTURE1);
	glBindTexture(GL_TEXTURE_2D, ShadowMap);
	glActiveTexture(GL_TEXTURE0);
	glUniform1i(SurfaceProgram.Uniform("ShadowMap"), 1);
	glActiveTexture(GL_TEXTURE2);
	glBindTexture(GL_TEXTURE_CUBE_MAP_ARRAY, LocalShadowMaps.GetTexture());
	glActiveTexture(GL_TEXTURE0);
	glUniform1i(SurfaceProgram.Uniform("LocalShadowMaps"), 2);
}

void FSceneRenderer::DrawBoxes(FFrame& Frame, const TArray<FBatch>& Batches, bool bShade)
{
	glBindVertexArray(CubeVertexArray);
	for (const FBatch& Batch : Batches)
	{
		if (bShade)
		{
			UseSurfaceProgram(Frame, Frame.Scene.Materials[Batch.Key.MaterialIndex], Batch.Key.LightCount, Batch.Key.bShadowedLight != 0);
		}
		// The engine's front faces turn clockwise on screen; a mirroring matrix turns them the other way.
		glFrontFace(Batch.Key.bMirrored ? GL_CCW : GL_CW);
		const FScopedGPUEvent Water(Profiler, bShade && Frame.Scene.Materials[Batch.Key.MaterialIndex].bWater ? WaterEventName : nullptr);
		glDrawElementsInstancedBaseInstance(GL_TRIANGLES, 36, GL_UNSIGNED_SHORT, nullptr, Batch.Count, static_cast<GLuint>(Batch.First));
		++Frame.Stats.DrawCalls;
		Frame.Stats.Triangles += 12 * Batch.Count;
		Frame.Stats.DrawnBoxes += bShade ? Batch.Count : 0;
	}
}

int32 FSceneRenderer::BindSection(const FFrame& Frame, const FRenderMeshSection& Drawn, const FSurfaceLights& Lights)
{
	const FSectionBuffers* Buffers = GetSection(*Drawn.Component, Drawn.SectionIndex);
	FInstanceData Instance;
	FillInstance(Instance, Drawn.LocalToWorld, Drawn.Reveal, Drawn.Distant, Frame.View.Location, Lights, Frame.LightSlots);
	glBindVertexArray(Buffers->VertexArray);
	// One section is one instance: its matrices and lights are constant attributes.
	for (int32 Row = 0; Row < 3; ++Row)
	{
		glVertexAttrib4fv(static_cast<GLuint>(3 + Row), Instance.ModelRows[Row]);
		glVertexAttrib4fv(static_cast<GLuint>(6 + Row), Instance.NormalRows[Row]);
	}
	glVertexAttribI4iv(9, Instance.Lights);
	glVertexAttrib4fv(10, Instance.Distant);
	return Buffers->IndexCount;
}

void FSceneRenderer::DrawSection(FFrame& Frame, const FRenderMeshSection& Drawn)
{
	FSurfaceLights Lights;
	PickLights(Frame.Scene.Lights, Frame.Candidates, Drawn.WorldBounds, Lights);
	UseSurfaceProgram(Frame, Frame.Scene.Materials[Drawn.MaterialIndex], CountLights(Lights), HasShadowedLight(Frame, Lights));
	const int32 IndexCount = BindSection(Frame, Drawn, Lights);
	glFrontFace(Drawn.LocalToWorld.Determinant() < 0.0 ? GL_CCW : GL_CW);
	const FScopedGPUEvent Water(Profiler, Frame.Scene.Materials[Drawn.MaterialIndex].bWater ? WaterEventName : nullptr);
	glDrawElements(GL_TRIANGLES, IndexCount, GL_UNSIGNED_INT, nullptr);
	++Frame.Stats.DrawCalls;
	Frame.Stats.Triangles += IndexCount / 3;
	++Frame.Stats.DrawnSections;
}

void FSceneRenderer::DrawOpaque(FFrame& Frame, bool bDepthFirst)
{
	// Opaque boxes twice: depths first, then shading of the pixels that stayed in front, each shaded once.
	glEnable(GL_CULL_FACE);
	glCullFace(GL_BACK);
	glDepthFunc(GL_GREATER);
	if (bDepthFirst)
	{
		DepthProgram.Use();
		glUniformMatrix4fv(DepthProgram.Uniform("ViewProjection"), 1, GL_FALSE, Frame.Camera.ViewProjection.M);
		glUniform1f(DepthProgram.Uniform("DepthNudge"), CoplanarDepthNudge);
		glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
		DrawBoxes(Frame, Frame.OpaqueDepths, false);
		glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
		glDepthMask(GL_FALSE);
		glDepthFunc(GL_EQUAL);
	}
	BeginSurfaces(Frame, false);
	DrawBoxes(Frame, Frame.Opaque, true);
	glDepthMask(GL_TRUE);
	glDepthFunc(GL_GREATER);
	// Procedural sections are drawn from both sides: generated floors and shapes need not close.
	glDisable(GL_CULL_FACE);
	for (const FRenderMeshSection* Section : Frame.OpaqueSections)
	{
		DrawSection(Frame, *Section);
	}
}

void FSceneRenderer::DrawSky(FFrame& Frame) const
{
	// Only where nothing was drawn: the depth buffer still holds the cleared infinity there.
	const FRenderSky& Sky = Frame.Scene.Sky;
	const FGLProgram& SkyProgram = SkyPrograms[!Frame.bDrawToneMapped ? 0 : HasGradingPowers(Frame.Settings) ? 2 : 1];
	SkyProgram.Use();
	if (Frame.bDrawToneMapped)
	{
		SetToneUniforms(Frame, SkyProgram);
	}
	glUniformMatrix4fv(SkyProgram.Uniform("ClipToRelative"), 1, GL_FALSE, Frame.Camera.InverseViewProjection.M);
	glUniform1i(SkyProgram.Uniform("HasAtmosphere"), Sky.bAtmosphere ? 1 : 0);
	SetColor(SkyProgram.Uniform("SkyZenith"), Sky.ZenithLuminance);
	SetColor(SkyProgram.Uniform("SkyHorizon"), Sky.HorizonLuminance);
	SetColor(SkyProgram.Uniform("SunLuminance"), Sky.SunLuminance);
	SetFogUniforms(SkyProgram, Frame.Scene, Frame.View.Location);
	glDepthFunc(GL_GEQUAL);
	glDepthMask(GL_FALSE);
	glBindVertexArray(EmptyVertexArray);
	glDrawArrays(GL_TRIANGLES, 0, 3);
	++Frame.Stats.DrawCalls;
}

void FSceneRenderer::DrawTranslucent(FFrame& Frame)
{
	BeginSurfaces(Frame, true);
	glDepthFunc(GL_GREATER);
	glEnable(GL_BLEND);
	glBlendFunc(GL_ONE, GL_SRC1_COLOR);
	glEnable(GL_CULL_FACE);
	DrawBoxes(Frame, Frame.Translucent, true);
	glDisable(GL_CULL_FACE);
	for (const FRenderMeshSection* Section : Frame.TranslucentSections)
	{
		DrawSection(Frame, *Section);
	}
	glDisable(GL_BLEND);
}

void FSceneRenderer::MeterScene(FFrame& Frame)
{
	if (!Frame.View.EngineShowFlags.EyeAdaptation)
	{
		Frame.Stats.Exposure = FixedExposure(Frame.Settings);
		return;
	}
	// Each of its pixels is one sample of the exposure's measurement.
	ResizeTarget(MeteringTarget, FIntPoint(LuminanceWidth * 4, LuminanceHeight * 4), GL_R11F_G11F_B10F, true);
	glBindFramebuffer(GL_FRAMEBUFFER, MeteringTarget.Framebuffer);
	glViewport(0, 0, MeteringTarget.Size.X, MeteringTarget.Size.Y);
	const FRenderStats Counted = Frame.Stats;
	BeginScenePass();
	DrawOpaque(Frame, false);
	DrawSky(Frame);
	EndScenePass();
	// The boxes and sections drawn again count once.
	Frame.Stats.DrawnBoxes = Counted.DrawnBoxes;
	Frame.Stats.DrawnSections = Counted.DrawnSections;
	Frame.Stats.Exposure = MeasureExposure(Frame.Settings, MeteringTarget.Color);
}

void FSceneRenderer::SetToneUniforms(const FFrame& Frame, const FGLProgram& Program) const
{
	const FPostProcessSettings& Settings = Frame.Settings;
	// White balance acts on the linear scene before grading, as the colour tint does, so the two and the exposure are
	// one scale. What is the same for every pixel is worked out here once.
	const FLinearColor Tint = Settings.SceneColorTint * FWhiteBalance::ComputeScale(Settings.WhiteTemp, Settings.WhiteTint);
	SetColor(Program.Uniform("SceneScale"), Tint * Frame.Stats.Exposure);
	SetScaledColor(Program.Uniform("Saturation"), Settings.ColorSaturation);
	SetVector4(Program.Uniform("Contrast"), Settings.ColorContrast);
	SetVector4(Program.Uniform("Gamma"), Settings.ColorGamma);
	SetScaledColor(Program.Uniform("Gain"), Settings.ColorGain);
	SetScaledColor(Program.Uniform("Offset"), Settings.ColorOffset);
	glUniform1f(Program.Uniform("Vignette"), FMath::Clamp(Settings.VignetteIntensity, 0.0f, 1.0f) * 0.6f);
	glUniform2f(Program.Uniform("InverseOutputSize"), 1.0f / OutputSize.X, 1.0f / OutputSize.Y);
}

void FSceneRenderer::ToneMap(FFrame& Frame, const FTarget& Into)
{
	// Exposure, grading and tone mapping of the lit scene into the 8-bit image.
	Frame.Stats.Exposure = Frame.View.EngineShowFlags.EyeAdaptation ? MeasureExposure(Frame.Settings, SceneTarget.Color)
																	: FixedExposure(Frame.Settings);
	// The rasteriser encodes the tone mapped colour to sRGB as it writes it, for less than the pass's own powers cost.
	glBindFramebuffer(GL_FRAMEBUFFER, Into.SrgbFramebuffer);
	glEnable(GL_FRAMEBUFFER_SRGB);
	glViewport(0, 0, OutputSize.X, OutputSize.Y);
	const FGLProgram& TonemapProgram = TonemapPrograms[HasGradingPowers(Frame.Settings) ? 1 : 0][Frame.SceneSize == OutputSize ? 1 : 0];
	TonemapProgram.Use();
	glActiveTexture(GL_TEXTURE0);
	glBindTexture(GL_TEXTURE_2D, SceneTarget.Color);
	glUniform1i(TonemapProgram.Uniform("SceneColor"), 0);
	SetToneUniforms(Frame, TonemapProgram);
	glBindVertexArray(EmptyVertexArray);
	glDrawArrays(GL_TRIANGLES, 0, 3);
	glDisable(GL_FRAMEBUFFER_SRGB);
	++Frame.Stats.DrawCalls;
	glBindVertexArray(0);
}

void FSceneRenderer::BindOutput() const
{
	glBindFramebuffer(GL_FRAMEBUFFER, OutputTarget.Framebuffer);
	glViewport(0, 0, OutputSize.X, OutputSize.Y);
}

void FSceneRenderer::ReadOutputPixels(TArray<FColor>& OutPixels) const
{
	OutPixels.SetNum(OutputSize.X * OutputSize.Y);
	glBindFramebuffer(GL_READ_FRAMEBUFFER, OutputTarget.Framebuffer);
	glPixelStorei(GL_PACK_ALIGNMENT, 4);
	glReadPixels(0, 0, OutputSize.X, OutputSize.Y, GL_BGRA, GL_UNSIGNED_BYTE, OutPixels.GetData());
	// OpenGL's rows start at the bottom; images start at the top.
	const int32 RowBytes = OutputSize.X * static_cast<int32>(sizeof(FColor));
	TArray<uint8> Row;
	Row.SetNum(RowBytes);
	uint8* Bytes = reinterpret_cast<uint8*>(OutPixels.GetData());
	for (int32 Top = 0, Bottom = OutputSize.Y - 1; Top < Bottom; ++Top, --Bottom)
	{
		std::memcpy(Row.GetData(), Bytes + Top * RowBytes, RowBytes);
		std::memcpy(Bytes + Top * RowBytes, Bytes + Bottom * RowBytes, RowBytes);
		std::memcpy(Bytes + Bottom * RowBytes, Row.GetData(), RowBytes);
	}
}

void FSceneRenderer::CopyOutputToScreen(const FIntPoint& ScreenSize) const
{
	glBindFramebuffer(GL_READ_FRAMEBUFFER, OutputTarget.Framebuffer);
	glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
	glBlitFramebuffer(0, 0, OutputSize.X, OutputSize.Y, 0, 0, ScreenSize.X, ScreenSize.Y, GL_COLOR_BUFFER_BIT, GL_LINEAR);
}
