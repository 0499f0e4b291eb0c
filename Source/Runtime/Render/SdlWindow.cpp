/*
 * Owns an SDL window with its OpenGL context and turns SDL's event queue into engine input events.
 * Create builds everything in order and returns null on failure, leaving the destructor to undo
 * whatever was made so far. PumpEvents drains the queue through HandleEvent, which names keys and
 * buttons by way of SdlKeyNames and passes events to the sink. The last known mouse position is
 * kept between events, so that key and controller events carry one too. A close request only sets
 * a flag; the window stays open until the object is destroyed.
 */
#include "Render/SdlWindow.h"

#include "Core/Logging.h"
#include "Render/RenderLog.h"
#include "Render/SdlKeyNames.h"

#include <SDL.h>

#include <cstdlib>

namespace
{
// Common path for events that carry a key name. A null sink or a name of None ends it here, which
// is how input without an engine name gets dropped.
void Send(IWindowInputSink* Sink, EWindowInputKind Kind, FName Key, float AxisValue, const FVector2D& MousePosition)
{
	if (Sink && !Key.IsNone())
	{
		FWindowInputEvent Event;
		Event.Kind = Kind;
		Event.Key = Key;
		Event.AxisValue = AxisValue;
		Event.MousePosition = MousePosition;
		Sink->OnWindowInput(Event);
	}
}

bool IsSet(const char* Variable)
{
	const char* Value = std::getenv(Variable);
	// A variable that is set but empty counts as not set.
	return Value && Value[0] != '\0';
}
} // namespace

// Teardown runs in reverse order of creation: the context before its window, and both before the
// video subsystem they depend on. The null checks matter because Create also destroys half-built
// objects through here.
FSdlWindow::~FSdlWindow()
{
	if (Context)
	{
		SDL_GL_DeleteContext(Context);
	}
	if (Window)
	{
		SDL_DestroyWindow(Window);
	}
	SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER);
}

bool FSdlWindow::IsDisplayAvailable()
{
	// Looks only at the environment, without starting SDL, so Create can still fail after this
	// returns true.
	return IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY");
}

std::unique_ptr<FSdlWindow> FSdlWindow::Create(const FString& Title, const FIntPoint& InSize)
{
	if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER) != 0)
	{
		UE_LOG(LogRender, Error, TEXT("SDL could not start its video: %s"), *FString(SDL_GetError()));
		return nullptr;
	}
	// From here on each early return destroys Result, which balances the successful
	// SDL_InitSubSystem above. The failure before this point returns without an object, so nothing
	// is shut down twice.
	std::unique_ptr<FSdlWindow> Result(new FSdlWindow());
	// SDL reads these attributes when it creates the window and context, so they must be set
	// before both.
	SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 4);
	SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 5);
	SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
	SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
	// Asks for no depth bits in the window's own framebuffer, so drawing that needs a depth test
	// cannot count on having them there.
	SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
	Result->Window = SDL_CreateWindow(Title.ToUtf8().c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, InSize.X, InSize.Y,
		SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE);
	if (!Result->Window)
	{
		UE_LOG(LogRender, Error, TEXT("SDL could not open a window: %s"), *FString(SDL_GetError()));
		return nullptr;
	}
	Result->Context = SDL_GL_CreateContext(Result->Window);
	if (!Result->Context)
	{
		UE_LOG(LogRender, Error, TEXT("No OpenGL 4.5 core context for the window: %s"), *FString(SDL_GetError()));
		return nullptr;
	}
	// The engine loop paces frames itself.
	SDL_GL_SetSwapInterval(0);
	// Opens the controllers that are already plugged in; later arrivals come through
	// SDL_CONTROLLERDEVICEADDED.
	for (int32 Index = 0; Index < SDL_NumJoysticks(); ++Index)
	{
		Result->OpenController(Index);
	}
	const char* Driver = SDL_GetCurrentVideoDriver();
	UE_LOG(LogRender, Log, TEXT("Window %dx%d on SDL's %s driver."), InSize.X, InSize.Y, *FString(Driver ? Driver : "unknown"));
	return Result;
}

bool FSdlWindow::MakeCurrent()
{
	if (SDL_GL_MakeCurrent(Window, Context) != 0)
	{
		UE_LOG(LogRender, Error, TEXT("The window's OpenGL context could not be made current: %s"), *FString(SDL_GetError()));
		return false;
	}
	return true;
}

FIntPoint FSdlWindow::GetSize() const
{
	int Width = 0;
	int Height = 0;
	SDL_GL_GetDrawableSize(Window, &Width, &Height);
	return FIntPoint(Width, Height);
}

// Returns (0, 0) when the display or its mode cannot be found, so callers must check before using
// the size.
FIntPoint FSdlWindow::GetDesktopSize() const
{
	SDL_DisplayMode Mode;
	const int Display = SDL_GetWindowDisplayIndex(Window);
	if (Display < 0 || SDL_GetDesktopDisplayMode(Display, &Mode) != 0)
	{
		return FIntPoint(0, 0);
	}
	return FIntPoint(Mode.w, Mode.h);
}

// Mode 1 is fullscreen at the desktop's resolution and ignores Size, mode 0 is fullscreen at Size,
// and any other value gives a plain window of Size.
void FSdlWindow::SetDisplayMode(const FIntPoint& Size, int32 WindowMode)
{
	if (WindowMode == 1)
	{
		SDL_SetWindowFullscreen(Window, SDL_WINDOW_FULLSCREEN_DESKTOP);
		return;
	}
	// Leaves fullscreen first so that the new size applies to the ordinary window.
	SDL_SetWindowFullscreen(Window, 0);
	SDL_SetWindowSize(Window, Size.X, Size.Y);
	if (WindowMode == 0)
	{
		SDL_DisplayMode Mode;
		// Starts from the window's present fullscreen mode and replaces just the width and height,
		// so the refresh rate and pixel format carry over. If the query fails, the switch below
		// still happens with the mode SDL already has.
		if (SDL_GetWindowDisplayMode(Window, &Mode) == 0)
		{
			Mode.w = Size.X;
			Mode.h = Size.Y;
			SDL_SetWindowDisplayMode(Window, &Mode);
		}
		SDL_SetWindowFullscreen(Window, SDL_WINDOW_FULLSCREEN);
	}
}

void FSdlWindow::Present()
{
	SDL_GL_SwapWindow(Window);
}

void FSdlWindow::PumpEvents(IWindowInputSink* Sink)
{
	SDL_Event Event;
	while (SDL_PollEvent(&Event))
	{
		HandleEvent(Event, Sink);
	}
}

void FSdlWindow::SetRelativeMouseMode(bool bRelative)
{
	// Repeated calls with the same value cost nothing, so this can be called every frame.
	if (bRelative == bRelativeMouse)
	{
		return;
	}
	if (SDL_SetRelativeMouseMode(bRelative ? SDL_TRUE : SDL_FALSE) != 0)
	{
		UE_LOG(LogRender, Warning, TEXT("The window's relative mouse mode could not be changed: %s"), *FString(SDL_GetError()));
		return;
	}
	// Recorded only after SDL accepts the change, so a failed switch is tried again on the next
	// call.
	bRelativeMouse = bRelative;
}

bool FSdlWindow::HasInputFocus() const
{
	return (SDL_GetWindowFlags(Window) & SDL_WINDOW_INPUT_FOCUS) != 0;
}

void FSdlWindow::OpenController(int32 DeviceIndex)
{
	// SDL sends button and axis events only for controllers that have been opened. Joysticks
	// without a controller mapping are skipped silently.
	if (SDL_IsGameController(DeviceIndex) && SDL_GameControllerOpen(DeviceIndex))
	{
		const char* Name = SDL_GameControllerNameForIndex(DeviceIndex);
		UE_LOG(LogRender, Log, TEXT("Game controller connected: %s"), *FString(Name ? Name : "unnamed"));
	}
}

void FSdlWindow::HandleEvent(const SDL_Event& Event, IWindowInputSink* Sink)
{
	switch (Event.type)
	{
	case SDL_QUIT:
		bCloseRequested = true;
		break;
	case SDL_WINDOWEVENT:
		if (Event.window.event == SDL_WINDOWEVENT_CLOSE)
		{
			bCloseRequested = true;
		}
		else if (Event.window.event == SDL_WINDOWEVENT_FOCUS_LOST && Event.window.windowID == SDL_GetWindowID(Window) && Sink)
		{
			FWindowInputEvent FocusLost;
			FocusLost.Kind = EWindowInputKind::FocusLost;
			FocusLost.MousePosition = MousePosition;
			Sink->OnWindowInput(FocusLost);
		}
		else if (Event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED && Event.window.windowID == SDL_GetWindowID(Window) && Sink)
		{
			FWindowInputEvent FocusGained;
			FocusGained.Kind = EWindowInputKind::FocusGained;
			FocusGained.MousePosition = MousePosition;
			Sink->OnWindowInput(FocusGained);
		}
		break;
	case SDL_KEYDOWN:
	case SDL_KEYUP:
	{
		// A release is tested first; a key down is then split into the first press and the repeats
		// sent while the key is held.
		const EWindowInputKind Kind = Event.type == SDL_KEYUP ? EWindowInputKind::Released
			: Event.key.repeat							  ? EWindowInputKind::Repeat
														  : EWindowInputKind::Pressed;
		Send(Sink, Kind, SdlKeyNames::FromKeycode(Event.key.keysym.sym), 0.0f, MousePosition);
		break;
	}
	case SDL_TEXTINPUT:
		if (Sink)
		{
			FWindowInputEvent Typed;
			Typed.Kind = EWindowInputKind::Character;
			// Typed text arrives separately from key presses, as UTF-8, and one event can hold
			// more than one character.
			Typed.Text = FString(Event.text.text);
			Typed.MousePosition = MousePosition;
			Sink->OnWindowInput(Typed);
		}
		break;
	case SDL_MOUSEMOTION:
		// Updated before anything is sent, so the motion events below already carry the new
		// position.
		MousePosition = FVector2D(Event.motion.x, Event.motion.y);
		if (Event.motion.xrel != 0)
		{
			Send(Sink, EWindowInputKind::Axis, FName(TEXT("MouseX")), static_cast<float>(Event.motion.xrel), MousePosition);
		}
		if (Event.motion.yrel != 0)
		{
			// SDL's Y grows downward, so the sign is flipped: moving the mouse up by 5 gives yrel
			// -5 and sends 5. These are raw movement counts, not the [-1, 1] range of the sticks.
			Send(Sink, EWindowInputKind::Axis, FName(TEXT("MouseY")), static_cast<float>(-Event.motion.yrel), MousePosition);
		}
		break;
	case SDL_MOUSEBUTTONDOWN:
	case SDL_MOUSEBUTTONUP:
		MousePosition = FVector2D(Event.button.x, Event.button.y);
		Send(Sink, Event.type == SDL_MOUSEBUTTONUP ? EWindowInputKind::Released : EWindowInputKind::Pressed,
			SdlKeyNames::FromMouseButton(Event.button.button), 0.0f, MousePosition);
		break;
	case SDL_MOUSEWHEEL:
		// Only vertical scrolling is passed on; a purely horizontal scroll sends nothing.
		if (Event.wheel.y != 0)
		{
			Send(Sink, EWindowInputKind::Axis, FName(TEXT("MouseWheelAxis")), static_cast<float>(Event.wheel.y), MousePosition);
		}
		break;
	case SDL_CONTROLLERDEVICEADDED:
		// For this event SDL puts a device index in which, as OpenController expects; other
		// controller events hold an instance id there.
		OpenController(Event.cdevice.which);
		break;
	case SDL_CONTROLLERBUTTONDOWN:
	case SDL_CONTROLLERBUTTONUP:
		Send(Sink, Event.type == SDL_CONTROLLERBUTTONUP ? EWindowInputKind::Released : EWindowInputKind::Pressed,
			SdlKeyNames::FromControllerButton(Event.cbutton.button), 0.0f, MousePosition);
		break;
	case SDL_CONTROLLERAXISMOTION:
		// Unlike mouse motion, a value of 0 is sent as well, so the sink learns when a stick
		// returns to its centre. The controller's id is not passed on, so all controllers feed the
		// same key names.
		Send(Sink, EWindowInputKind::Axis, SdlKeyNames::FromControllerAxis(Event.caxis.axis),
			SdlKeyNames::ControllerAxisValue(Event.caxis.axis, Event.caxis.value), MousePosition);
		break;
	default:
		break;
	}
}
