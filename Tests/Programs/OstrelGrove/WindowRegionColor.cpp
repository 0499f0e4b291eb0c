// Usage: WindowRegionColor <window id> <x0> <y0> <x1> <y1>
// Prints the mean colour ("R G B", 0 to 255) of a region of an X window's picture as the X server shows it, the
// region given in fractions of the window's width and height; exits 1 when the window or its picture cannot be read.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

int main(int ArgC, char** ArgV)
{
	if (ArgC != 6)
	{
		std::fprintf(stderr, "Usage: WindowRegionColor <window id> <x0> <y0> <x1> <y1>\n");
		return 2;
	}
	Display* Connection = XOpenDisplay(nullptr);
	if (!Connection)
	{
		std::fprintf(stderr, "No X display.\n");
		return 2;
	}
	const Window Target = static_cast<Window>(std::strtoul(ArgV[1], nullptr, 0));
	XWindowAttributes Attributes;
	if (!XGetWindowAttributes(Connection, Target, &Attributes) || Attributes.width <= 0 || Attributes.height <= 0)
	{
		std::fprintf(stderr, "No window %s.\n", ArgV[1]);
		return 1;
	}
	const auto Pixel = [](const char* Fraction, int Size) { return std::clamp(static_cast<int>(std::atof(Fraction) * Size), 0, Size); };
	const int X0 = Pixel(ArgV[2], Attributes.width);
	const int Y0 = Pixel(ArgV[3], Attributes.height);
	const int X1 = Pixel(ArgV[4], Attributes.width);
	const int Y1 = Pixel(ArgV[5], Attributes.height);
	if (X1 <= X0 || Y1 <= Y0)
	{
		std::fprintf(stderr, "The region is empty.\n");
		return 2;
	}
	XImage* Image = XGetImage(Connection, Target, X0, Y0, static_cast<unsigned>(X1 - X0), static_cast<unsigned>(Y1 - Y0), AllPlanes, ZPixmap);
	if (!Image)
	{
		std::fprintf(stderr, "The picture of window %s could not be read.\n", ArgV[1]);
		return 1;
	}
	double Sum[3] = {0.0, 0.0, 0.0};
	for (int Y = 0; Y < Y1 - Y0; ++Y)
	{
		for (int X = 0; X < X1 - X0; ++X)
		{
			const unsigned long Value = XGetPixel(Image, X, Y);
			Sum[0] += static_cast<double>((Value & Image->red_mask) >> __builtin_ctzl(Image->red_mask));
			Sum[1] += static_cast<double>((Value & Image->green_mask) >> __builtin_ctzl(Image->green_mask));
			Sum[2] += static_cast<double>((Value & Image->blue_mask) >> __builtin_ctzl(Image->blue_mask));
		}
	}
	const double Count = static_cast<double>(X1 - X0) * (Y1 - Y0);
	std::printf("%.0f %.0f %.0f\n", Sum[0] / Count, Sum[1] / Count, Sum[2] / Count);
	XDestroyImage(Image);
	XCloseDisplay(Connection);
	return 0;
}
