/*
 * Converts between FColor arrays and PNG bytes in memory with libpng. Compression uses the
 * write-struct interface, where libpng hands its output to a callback that appends to the caller's
 * array and reports errors by a long jump. Decompression uses the simplified png_image interface,
 * which reports errors by return value and a message. Both clear their outputs first and leave
 * them empty on failure.
 */
#include "Engine/Rendering/ImageUtils.h"

#include <png.h>

namespace
{
void AppendPngBytes(png_structp Png, png_bytep Data, png_size_t Length)
{
	TArray<uint8>* Out = static_cast<TArray<uint8>*>(png_get_io_ptr(Png));
	for (png_size_t Index = 0; Index < Length; ++Index)
	{
		Out->Add(Data[Index]);
	}
}

void FlushNothing(png_structp) {}
} // namespace

bool FImageUtils::PNGCompressImageArray(int32 Width, int32 Height, const TArray<FColor>& Pixels, TArray<uint8>& OutPng)
{
	OutPng.Reset();
	// The product is taken in 64 bits, since 65536 x 65536 would wrap to 0 in 32 bits and match an
	// empty array.
	if (Width <= 0 || Height <= 0 || static_cast<int64>(Width) * Height != Pixels.Num())
	{
		return false;
	}
	png_structp Png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
	png_infop Info = Png ? png_create_info_struct(Png) : nullptr;
	if (!Info)
	{
		png_destroy_write_struct(&Png, nullptr);
		return false;
	}
	TArray<png_bytep> Rows;
	Rows.SetNum(Height);
	for (int32 Row = 0; Row < Height; ++Row)
	{
		// libpng only reads the rows.
		Rows[Row] = reinterpret_cast<png_bytep>(const_cast<FColor*>(Pixels.GetData() + static_cast<int64>(Row) * Width));
	}
	// libpng errors in the calls below land here. Rows is filled before this point, so the jump
	// skips neither its construction nor its destructor.
	if (setjmp(png_jmpbuf(Png)))
	{
		png_destroy_write_struct(&Png, &Info);
		OutPng.Reset();
		return false;
	}
	png_set_write_fn(Png, &OutPng, AppendPngBytes, FlushNothing);
	png_set_IHDR(Png, Info, static_cast<png_uint_32>(Width), static_cast<png_uint_32>(Height), 8, PNG_COLOR_TYPE_RGB_ALPHA,
		PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
	png_set_compression_level(Png, 3);
	png_write_info(Png, Info);
	// The pixels are blue, green, red, alpha in memory.
	png_set_bgr(Png);
	png_write_image(Png, Rows.GetData());
	png_write_end(Png, nullptr);
	png_destroy_write_struct(&Png, &Info);
	return true;
}

bool FImageUtils::PNGDecompressImage(const TArray<uint8>& Png, int32& OutWidth, int32& OutHeight, TArray<FColor>& OutPixels, FString& OutError)
{
	OutWidth = OutHeight = 0;
	OutPixels.Reset();
	png_image Image{};
	Image.version = PNG_IMAGE_VERSION;
	if (!png_image_begin_read_from_memory(&Image, Png.GetData(), static_cast<size_t>(Png.Num())))
	{
		OutError = FString(UTF8_TO_TCHAR(Image.message));
		return false;
	}
	if (Image.width == 0 || Image.height == 0 || Image.width > MaxPngSide || Image.height > MaxPngSide)
	{
		// The header read allocated decoder state that png_image_finish_read will not get to
		// release on this path.
		png_image_free(&Image);
		OutError = FString::Printf(TEXT("%u x %u pixels is not between 1 and %d on each side"), Image.width, Image.height, MaxPngSide);
		return false;
	}
	// FColor's bytes are blue, green, red, alpha.
	Image.format = PNG_FORMAT_BGRA;
	// Decoding goes into a local array, so a failure part way leaves no partial image in
	// OutPixels.
	TArray<FColor> Pixels;
	Pixels.SetNum(static_cast<int32>(Image.width * Image.height));
	// A row stride of 0 means tightly packed rows, which matches the Width * Height layout.
	if (!png_image_finish_read(&Image, nullptr, Pixels.GetData(), 0, nullptr))
	{
		OutError = FString(UTF8_TO_TCHAR(Image.message));
		png_image_free(&Image);
		return false;
	}
	OutWidth = static_cast<int32>(Image.width);
	OutHeight = static_cast<int32>(Image.height);
	OutPixels = std::move(Pixels);
	return true;
}
