/*
 * Encodes pixels as a PNG in memory, with libpng handing its output piece by piece to a callback
 * that appends it to the caller's array, which is left empty on failure.
 */
#include "Render/ImageUtils.h"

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
	// The product is taken in 64 bits: 65536 x 65536 is 2^32, which does not fit an int32.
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
	// An error inside libpng jumps back here; Rows is built beforehand, so the return still frees
	// it, and the partial output is dropped.
	if (setjmp(png_jmpbuf(Png)))
	{
		png_destroy_write_struct(&Png, &Info);
		OutPng.Reset();
		return false;
	}
	png_set_write_fn(Png, &OutPng, AppendPngBytes, FlushNothing);
	png_set_IHDR(Png, Info, static_cast<png_uint_32>(Width), static_cast<png_uint_32>(Height), 8, PNG_COLOR_TYPE_RGB_ALPHA,
		PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
	// Level 3 gives up some file size for speed against zlib's default of 6.
	png_set_compression_level(Png, 3);
	png_write_info(Png, Info);
	// The pixels are blue, green, red, alpha in memory.
	png_set_bgr(Png);
	png_write_image(Png, Rows.GetData());
	png_write_end(Png, nullptr);
	png_destroy_write_struct(&Png, &Info);
	return true;
}
