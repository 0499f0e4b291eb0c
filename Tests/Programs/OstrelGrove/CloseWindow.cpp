// Usage: CloseWindow <window title> | CloseWindow -id <window id>
// Asks the X window of that title (or that id, as xdotool prints it, where several share a title) to close as its
// title bar's close button does (WM_DELETE_WINDOW); exits 1 when no such window is found.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
Window FindWindow(Display* Connection, Window Parent, const char* Title)
{
	char* Name = nullptr;
	if (XFetchName(Connection, Parent, &Name) && Name)
	{
		const bool bMatch = std::strcmp(Name, Title) == 0;
		XFree(Name);
		if (bMatch)
		{
			return Parent;
		}
	}
	Window Root = 0;
	Window ParentOfParent = 0;
	Window* Children = nullptr;
	unsigned int Count = 0;
	Window Found = 0;
	if (XQueryTree(Connection, Parent, &Root, &ParentOfParent, &Children, &Count))
	{
		for (unsigned int Index = 0; Index < Count && !Found; ++Index)
		{
			Found = FindWindow(Connection, Children[Index], Title);
		}
		XFree(Children);
	}
	return Found;
}
} // namespace

int main(int ArgC, char** ArgV)
{
	const bool bById = ArgC == 3 && std::strcmp(ArgV[1], "-id") == 0;
	if (ArgC != 2 && !bById)
	{
		std::fprintf(stderr, "Usage: CloseWindow <window title> | CloseWindow -id <window id>\n");
		return 2;
	}
	Display* Connection = XOpenDisplay(nullptr);
	if (!Connection)
	{
		std::fprintf(stderr, "No X display.\n");
		return 2;
	}
	const Window Target = bById ? static_cast<Window>(std::strtoul(ArgV[2], nullptr, 0))
								: FindWindow(Connection, DefaultRootWindow(Connection), ArgV[1]);
	if (!Target)
	{
		std::fprintf(stderr, "No window '%s'.\n", ArgV[ArgC - 1]);
		XCloseDisplay(Connection);
		return 1;
	}
	XEvent Event = {};
	Event.xclient.type = ClientMessage;
	Event.xclient.window = Target;
	Event.xclient.message_type = XInternAtom(Connection, "WM_PROTOCOLS", False);
	Event.xclient.format = 32;
	Event.xclient.data.l[0] = static_cast<long>(XInternAtom(Connection, "WM_DELETE_WINDOW", False));
	Event.xclient.data.l[1] = CurrentTime;
	XSendEvent(Connection, Target, False, NoEventMask, &Event);
	XFlush(Connection);
	XCloseDisplay(Connection);
	return 0;
}
