/*
 * Compiles a vertex and a fragment stage, links them and owns the resulting program. Build must
 * succeed before Use and Uniform are of use; Program stays 0 after a failed first Build, which is
 * what IsBuilt tests.
 */
#include "Render/GLProgram.h"

#include "Core/Logging.h"
#include "Core/String.h"
#include "Render/RenderLog.h"

#include <epoxy/gl.h>

#include <string>
#include <vector>

namespace
{
GLuint CompileStage(const TCHAR* Name, GLenum Stage, std::initializer_list<const char*> Sources)
{
	const std::vector<const char*> Parts(Sources);
	const GLuint Shader = glCreateShader(Stage);
	// With null for the lengths, OpenGL reads each part up to its terminating zero.
	glShaderSource(Shader, static_cast<GLsizei>(Parts.size()), Parts.data(), nullptr);
	glCompileShader(Shader);
	GLint Compiled = GL_FALSE;
	glGetShaderiv(Shader, GL_COMPILE_STATUS, &Compiled);
	if (Compiled != GL_TRUE)
	{
		char Log[4096] = {};
		glGetShaderInfoLog(Shader, sizeof(Log), nullptr, Log);
		UE_LOG(LogRender, Error, TEXT("The %s shader of %s does not compile: %s"), Stage == GL_VERTEX_SHADER ? TEXT("vertex") : TEXT("fragment"),
			Name, *FString(std::string_view(Log)));
		glDeleteShader(Shader);
		return 0;
	}
	return Shader;
}
} // namespace

FGLProgram::~FGLProgram()
{
	if (Program)
	{
		glDeleteProgram(Program);
	}
}

bool FGLProgram::Build(const TCHAR* Name, std::initializer_list<const char*> VertexSources, std::initializer_list<const char*> FragmentSources)
{
	// Both stages are compiled before either is checked, so one run logs the errors of both.
	const GLuint Vertex = CompileStage(Name, GL_VERTEX_SHADER, VertexSources);
	const GLuint Fragment = CompileStage(Name, GL_FRAGMENT_SHADER, FragmentSources);
	if (!Vertex || !Fragment)
	{
		// One of the two may be 0 here, which glDeleteShader ignores.
		glDeleteShader(Vertex);
		glDeleteShader(Fragment);
		return false;
	}
	Program = glCreateProgram();
	glAttachShader(Program, Vertex);
	glAttachShader(Program, Fragment);
	glLinkProgram(Program);
	// Attached shaders are only marked for deletion; they go when the program does, so no handles
	// need keeping.
	glDeleteShader(Vertex);
	glDeleteShader(Fragment);
	GLint Linked = GL_FALSE;
	glGetProgramiv(Program, GL_LINK_STATUS, &Linked);
	if (Linked != GL_TRUE)
	{
		char Log[4096] = {};
		glGetProgramInfoLog(Program, sizeof(Log), nullptr, Log);
		UE_LOG(LogRender, Error, TEXT("The shaders of %s do not link: %s"), Name, *FString(std::string_view(Log)));
		glDeleteProgram(Program);
		// Back to 0, so that IsBuilt is false and the destructor does not delete the name again.
		Program = 0;
		return false;
	}
	return true;
}

void FGLProgram::Use() const
{
	glUseProgram(Program);
}

int32 FGLProgram::Uniform(const char* Name) const
{
	return glGetUniformLocation(Program, Name);
}
