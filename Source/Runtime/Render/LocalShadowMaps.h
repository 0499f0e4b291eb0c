#pragma once

#include "Core/Math/Vector.h"
#include "Render/GLProgram.h"

// The shadows of the local lights a frame chooses to shadow (those whose component casts shadows, nearest first, as
// many as sg.ShadowQuality allows: none below High, then 2, 4 and 8): one cube of distances per light in one cube map array, each face sized by the
// quality level. A face holds, per texel, the distance from the light to the nearest caster over the light's radius;
// surfaces compare their own distance with it. Needs the context current.
class FLocalShadowMaps
{
public:
	FLocalShadowMaps() = default;
	~FLocalShadowMaps();
	FLocalShadowMaps(const FLocalShadowMaps&) = delete;
	FLocalShadowMaps& operator=(const FLocalShadowMaps&) = delete;

	// How many lights get a shadow at a shadow quality (0 none), and the size of their cube faces.
	static int32 GetBudget(int32 ShadowQuality);
	static int32 GetFaceSize(int32 ShadowQuality);
	// Whether lookups blend the four nearest texels (from Ultra up) or take the nearest.
	static bool IsFiltered(int32 ShadowQuality);

	// False (logged) when its program does not build; VertexDefines are the depth pass's for the surfaces' vertices.
	bool Initialize(const char* VertexDefines);
	// Storage for Count cubes of FaceSize texels a side, looked up filtered or not.
	void Resize(int32 Count, int32 FaceSize, bool bFiltered);
	// Starts drawing one face of a light's cube: its frame buffer is bound and cleared and the distance program is in
	// use, set for a light at LightRelative (camera relative) reaching Radius. Draws of camera-relative geometry follow.
	void BeginFace(int32 Cube, int32 Face, const FVector& LightRelative, float Radius) const;
	void EndFaces() const;
	// The cube map array, always a valid depth texture (one texel) so that samplers stay complete.
	uint32 GetTexture() const { return Texture; }

	// Whether any of a face can be lit by a light shining along Direction within a cone of that cosine (-1 all round, as
	// a point light; 0 its front half, as a rect light): a face wholly outside needs no drawing, as nothing it would
	// shadow is lit.
	static bool IsFaceLit(int32 Face, const FVector& Direction, float CosOuterCone);
	// The matrix (column major) from camera-relative positions to a face's clip space, depth along the face's axis.
	static void MakeFaceMatrix(int32 Face, const FVector& LightRelative, float OutMatrix[16]);

private:
	void SetFiltered(bool bFiltered);

	FGLProgram DistanceProgram;
	bool bFilteredNow = false;
	uint32 Texture = 0;
	uint32 Framebuffer = 0;
	int32 CubeCount = 0;
	int32 Size = 0;
};
