/*
 * Creates a texture with immutable storage: its size and format are fixed from then on, and
 * callers such as the brush textures upload their pixels into it afterwards.
 */
#include "Render/GLTexture.h"

#include <epoxy/gl.h>

uint32 MakeClampedTexture2D(uint32 Format, int32 Width, int32 Height, int32 Filter)
{
	GLuint Texture = 0;
	glGenTextures(1, &Texture);
	glBindTexture(GL_TEXTURE_2D, Texture);
	glTexStorage2D(GL_TEXTURE_2D, 1, Format, Width, Height);
	glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, Filter);
	glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, Filter);
	glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
	glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
	return Texture;
}
