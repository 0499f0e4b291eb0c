#pragma once

#include "Core/CoreTypes.h"

#include <initializer_list>

// A linked GLSL program. The sources of each stage are joined in order, so that shared functions can be put in front.
class FGLProgram
{
public:
	FGLProgram() = default;
	~FGLProgram();
	FGLProgram(const FGLProgram&) = delete;
	FGLProgram& operator=(const FGLProgram&) = delete;

	// False (with the compiler's log written to the render log) when a stage does not compile or the program does
	// not link.
	bool Build(const TCHAR* Name, std::initializer_list<const char*> VertexSources, std::initializer_list<const char*> FragmentSources);
	bool IsBuilt() const { return Program != 0; }
	void Use() const;
	// -1 for a uniform the program does not use.
	int32 Uniform(const char* Name) const;

private:
	uint32 Program = 0;
};
