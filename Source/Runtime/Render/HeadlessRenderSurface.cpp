/*
 * Brings up an OpenGL 4.5 core context on EGL's surfaceless display and takes it down again.
 * Create runs the steps in the order EGL needs: display, API, context, current. When a step fails
 * it returns null, and the half-built object's destructor releases whatever was already made.
 */
#include "Render/HeadlessRenderSurface.h"

#include "Core/Logging.h"
#include "Render/RenderLog.h"

#include <epoxy/egl.h>

FHeadlessRenderSurface::~FHeadlessRenderSurface()
{
	if (Display)
	{
		// A context that is still current would only be marked for deletion, so it is unbound
		// first; the display goes last because the context belongs to it.
		eglMakeCurrent(Display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
		if (Context)
		{
			eglDestroyContext(Display, Context);
		}
		eglTerminate(Display);
	}
}

std::unique_ptr<FHeadlessRenderSurface> FHeadlessRenderSurface::Create(const FIntPoint& InSize)
{
	if (InSize.X <= 0 || InSize.Y <= 0)
	{
		UE_LOG(LogRender, Error, TEXT("A headless surface needs a positive size, not %dx%d."), InSize.X, InSize.Y);
		return nullptr;
	}
	if (!epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_MESA_platform_surfaceless"))
	{
		UE_LOG(LogRender, Error, TEXT("EGL has no surfaceless platform; headless rendering needs Mesa's EGL (libegl-mesa0)."));
		return nullptr;
	}
	std::unique_ptr<FHeadlessRenderSurface> Surface(new FHeadlessRenderSurface());
	Surface->Size = InSize;
	Surface->Display = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
	EGLint Major = 0;
	EGLint Minor = 0;
	if (!Surface->Display || !eglInitialize(Surface->Display, &Major, &Minor))
	{
		UE_LOG(LogRender, Error, TEXT("EGL's surfaceless display could not be initialised (error 0x%x)."), eglGetError());
		// The display never came up, so clearing it keeps the destructor from unbinding and
		// terminating it.
		Surface->Display = nullptr;
		return nullptr;
	}
	// EGL creates OpenGL ES contexts unless told otherwise, so the API has to be bound before
	// eglCreateContext.
	if (!eglBindAPI(EGL_OPENGL_API))
	{
		UE_LOG(LogRender, Error, TEXT("EGL does not offer desktop OpenGL (error 0x%x)."), eglGetError());
		return nullptr;
	}
	const EGLint ContextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION, 4, EGL_CONTEXT_MINOR_VERSION, 5, EGL_CONTEXT_OPENGL_PROFILE_MASK,
		EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT, EGL_NONE};
	// No config is needed, as nothing is drawn to an EGL surface.
	Surface->Context = eglCreateContext(Surface->Display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, ContextAttributes);
	if (!Surface->Context)
	{
		UE_LOG(LogRender, Error, TEXT("No OpenGL 4.5 core context on EGL (error 0x%x)."), eglGetError());
		return nullptr;
	}
	if (!Surface->MakeCurrent())
	{
		return nullptr;
	}
	UE_LOG(LogRender, Log, TEXT("Headless OpenGL on EGL %d.%d, %dx%d."), Major, Minor, InSize.X, InSize.Y);
	return Surface;
}

bool FHeadlessRenderSurface::MakeCurrent()
{
	if (!eglMakeCurrent(Display, EGL_NO_SURFACE, EGL_NO_SURFACE, Context))
	{
		UE_LOG(LogRender, Error, TEXT("The headless OpenGL context could not be made current (error 0x%x)."), eglGetError());
		return false;
	}
	return true;
}
