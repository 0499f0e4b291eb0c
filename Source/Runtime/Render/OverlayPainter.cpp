/*
 * Turns a list of boxes and text into one vertex array and draws it in runs, each with one scissor
 * box and at most one image. Draw first walks the list on the CPU: it sets Clip for the element at
 * hand, BeginQuad reads it, and AddQuad appends vertices and counts them in the last run. It then
 * uploads the vertices once and issues one draw call per run. Runs keep the list's order, so later
 * elements blend over earlier ones. Initialize has to succeed before Draw.
 */
#include "Render/OverlayPainter.h"

#include "Core/Math/MathUtility.h"
#include "CoreUObject/Casts.h"
#include "Engine/Assets/Texture2D.h"
#include "Render/SceneShaders.h"
#include "Slate/Rendering/DrawElements.h"

#include <epoxy/gl.h>

#include <cstddef>

FOverlayPainter::~FOverlayPainter()
{
	glDeleteBuffers(1, &VertexBuffer);
	glDeleteVertexArrays(1, &VertexArray);
}

bool FOverlayPainter::Initialize()
{
	if (!Program.Build(TEXT("the overlay"), {SceneShaders::OverlayVertex}, {SceneShaders::OverlayFragment}) || !Atlas.Initialize())
	{
		return false;
	}
	glGenVertexArrays(1, &VertexArray);
	glGenBuffers(1, &VertexBuffer);
	glBindVertexArray(VertexArray);
	// glVertexAttribPointer records the buffer bound at the time, so this has to come before the
	// attributes are set.
	glBindBuffer(GL_ARRAY_BUFFER, VertexBuffer);
	const auto Attribute = [](GLuint Location, GLint Count, size_t Offset) {
		glEnableVertexAttribArray(Location);
		glVertexAttribPointer(Location, Count, GL_FLOAT, GL_FALSE, sizeof(FOverlayVertex), reinterpret_cast<void*>(Offset));
	};
	// The locations and float counts have to agree with the overlay vertex shader's inputs. The
	// stride is 22 floats or 88 bytes, and Params, the last, starts at byte 80.
	Attribute(0, 2, offsetof(FOverlayVertex, Position));
	Attribute(1, 2, offsetof(FOverlayVertex, TexCoord));
	Attribute(2, 4, offsetof(FOverlayVertex, Color));
	Attribute(3, 4, offsetof(FOverlayVertex, Shape));
	Attribute(4, 4, offsetof(FOverlayVertex, Radii));
	Attribute(5, 4, offsetof(FOverlayVertex, OutlineColor));
	Attribute(6, 2, offsetof(FOverlayVertex, Params));
	glBindVertexArray(0);
	return true;
}

void FOverlayPainter::BeginQuad(uint32 Image)
{
	// A quad without an image joins the run whatever image that has, which saves a draw call; a
	// different clip rectangle needs a new run, as the scissor is set once per run.
	if (Runs.IsEmpty() || Runs.Last().Clip.Min != Clip.Min || Runs.Last().Clip.Max != Clip.Max || (Image && Runs.Last().Image != Image))
	{
		Runs.Add({Clip, Image, Vertices.Num(), 0});
	}
	else if (Image)
	{
		Runs.Last().Image = Image;
	}
}

void FOverlayPainter::AddQuad(const FVector2D& Min, const FVector2D& Max, const FVector2D& TexMin, const FVector2D& TexMax, const FLinearColor& Color,
	EQuadKind Kind, const FRoundedShape* Rounded)
{
	// Atlas texels become coordinates from 0 to 1, so texel 512 of 2048 is 0.25; image quads
	// already come in that range.
	const float Scale = Kind == EQuadKind::Image ? 1.0f : 1.0f / FGlyphAtlas::Size;
	const float X0 = static_cast<float>(Min.X);
	const float Y0 = static_cast<float>(Min.Y);
	const float X1 = static_cast<float>(Max.X);
	const float Y1 = static_cast<float>(Max.Y);
	const float U0 = static_cast<float>(TexMin.X) * Scale;
	const float V0 = static_cast<float>(TexMin.Y) * Scale;
	const float U1 = static_cast<float>(TexMax.X) * Scale;
	const float V1 = static_cast<float>(TexMax.Y) * Scale;
	const float Corners[6][4] = {{X0, Y0, U0, V0}, {X1, Y0, U1, V0}, {X1, Y1, U1, V1}, {X0, Y0, U0, V0}, {X1, Y1, U1, V1}, {X0, Y1, U0, V1}};
	const FRoundedShape Flat{};
	const FRoundedShape& Shape = Rounded ? *Rounded : Flat;
	for (const auto& Corner : Corners)
	{
		// The shape's first two floats are the corner's offset from the box's centre, which
		// interpolates to the pixel's own offset. A 100 x 40 box at (10, 20) has its centre at
		// (60, 40), so its top left corner carries (-50, -20) with the half size (50, 20).
		Vertices.Add({{Corner[0], Corner[1]}, {Corner[2], Corner[3]}, {Color.R, Color.G, Color.B, Color.A},
			{Corner[0] - static_cast<float>(Shape.Center.X), Corner[1] - static_cast<float>(Shape.Center.Y), static_cast<float>(Shape.HalfSize.X),
				static_cast<float>(Shape.HalfSize.Y)},
			{Shape.Radii[0], Shape.Radii[1], Shape.Radii[2], Shape.Radii[3]},
			{Shape.OutlineColor.R, Shape.OutlineColor.G, Shape.OutlineColor.B, Shape.OutlineColor.A},
			{Shape.OutlineWidth, static_cast<float>(Kind)}});
	}
	Runs.Last().VertexCount += 6;
}

void FOverlayPainter::AddRect(const FVector2D& Min, const FVector2D& Max, const FLinearColor& Color)
{
	// The atlas's solid corner.
	BeginQuad(0);
	AddQuad(Min, Max, FVector2D(0.5, 0.5), FVector2D(1.5, 1.5), Color);
}

void FOverlayPainter::AddRoundedBox(const FSlateDrawElement& Element)
{
	const FSlateBrushOutlineSettings& Outline = Element.Brush.OutlineSettings;
	FRoundedShape Shape;
	Shape.HalfSize = Element.Size * 0.5;
	Shape.Center = Element.Position + Shape.HalfSize;
	const FVector4& Radii = Outline.CornerRadii;
	const double Components[4] = {Radii.X, Radii.Y, Radii.Z, Radii.W};
	for (int32 Corner = 0; Corner < 4; ++Corner)
	{
		Shape.Radii[Corner] = static_cast<float>(FMath::Max(Components[Corner], 0.0));
	}
	Shape.OutlineColor = Outline.Color.GetColor(FLinearColor::White);
	Shape.OutlineWidth = FMath::Max(Outline.Width, 0.0f);
	BeginQuad(0);
	AddQuad(Element.Position, Element.Position + Element.Size, FVector2D::ZeroVector, FVector2D::ZeroVector, Element.Tint, EQuadKind::RoundedBox, &Shape);
}

void FOverlayPainter::AddImage(const FSlateDrawElement& Element, uint32 Image)
{
	BeginQuad(Image);
	AddQuad(Element.Position, Element.Position + Element.Size, FVector2D(0.0, 0.0), FVector2D(1.0, 1.0), Element.Tint, EQuadKind::Image);
}

void FOverlayPainter::AddBox(const FSlateDrawElement& Element)
{
	if (Element.Brush.DrawAs == ESlateBrushDrawType::RoundedBox)
	{
		AddRoundedBox(Element);
		return;
	}
	const UTexture2D* Texture = Element.Brush.DrawAs == ESlateBrushDrawType::Image ? Cast<UTexture2D>(Element.Brush.GetResourceObject()) : nullptr;
	// A texture that yields no image falls through to the plain tinted fill. Image boxes return
	// here, without the outline below.
	if (const uint32 Image = Texture ? BrushTextures.Find(*Texture) : 0)
	{
		AddImage(Element, Image);
		return;
	}
	const FVector2D Min = Element.Position;
	const FVector2D Max = Element.Position + Element.Size;
	AddRect(Min, Max, Element.Tint);
	const FSlateBrushOutlineSettings& Outline = Element.Brush.OutlineSettings;
	if (Outline.Width > 0.0f)
	{
		const FLinearColor Color = Outline.Color.GetColor(FLinearColor::White);
		const double Width = Outline.Width;
		// The top and bottom strips take the full width and the sides fit between them, so a
		// translucent outline does not blend twice at the corners. A 100 x 40 box with width 2
		// gets two 100 x 2 strips and two 2 x 36 ones.
		AddRect(Min, FVector2D(Max.X, Min.Y + Width), Color);
		AddRect(FVector2D(Min.X, Max.Y - Width), Max, Color);
		AddRect(FVector2D(Min.X, Min.Y + Width), FVector2D(Min.X + Width, Max.Y - Width), Color);
		AddRect(FVector2D(Max.X - Width, Min.Y + Width), FVector2D(Max.X, Max.Y - Width), Color);
	}
}

void FOverlayPainter::AddText(const FSlateDrawElement& Element)
{
	if (!Element.Glyphs)
	{
		return;
	}
	// Font sizes are in points at 96 pixels per inch, as the toolkit shaped them.
	const float PixelSize = FMath::Max(Element.Font.Size, 0.0f) * 96.0f / 72.0f;
	const double BaselineY = Element.Position.Y + Element.Baseline;
	for (const FShapedGlyphEntry& Entry : Element.Glyphs->Glyphs)
	{
		FGlyphAtlas::FGlyph Glyph;
		if (!Atlas.FindOrAdd(Element.Font.TypefaceFontName, PixelSize, Entry.GlyphIndex, Glyph) || Glyph.Width == 0)
		{
			continue;
		}
		// Pen and baseline are rounded to whole pixels, so that the glyph's texels fall one to one
		// on the target's.
		const FVector2D Min(FMath::RoundToDouble(Element.Position.X + Entry.X) + Glyph.Left, FMath::RoundToDouble(BaselineY + Entry.Y) - Glyph.Top);
		AddQuad(Min, Min + FVector2D(Glyph.Width, Glyph.Height), FVector2D(Glyph.X, Glyph.Y),
			FVector2D(Glyph.X + Glyph.Width, Glyph.Y + Glyph.Height), Element.Tint);
	}
}

int32 FOverlayPainter::Draw(const FSlateWindowElementList& Elements, const FVector2D& TargetSize)
{
	Vertices.Reset();
	Runs.Reset();
	for (const FSlateDrawElement& Element : Elements.GetElements())
	{
		// Every box and text carries the clip rectangle in force where it was painted.
		const FSlateRect& Rect = Element.ClipRect;
		// Limiting the clip to the target can leave Max below Min for an element wholly outside
		// it; the scissor box below is then empty.
		Clip = {FVector2D(FMath::Max(Rect.Left, 0.0f), FMath::Max(Rect.Top, 0.0f)),
			FVector2D(FMath::Min(static_cast<double>(Rect.Right), TargetSize.X), FMath::Min(static_cast<double>(Rect.Bottom), TargetSize.Y))};
		if (Element.Type == ESlateDrawElementType::Box)
		{
			AddBox(Element);
		}
		else if (Element.Type == ESlateDrawElementType::Text)
		{
			AddText(Element);
		}
	}
	if (Vertices.IsEmpty())
	{
		return 0;
	}
	Program.Use();
	glUniform2f(Program.Uniform("TargetSize"), static_cast<float>(TargetSize.X), static_cast<float>(TargetSize.Y));
	glActiveTexture(GL_TEXTURE0);
	glBindTexture(GL_TEXTURE_2D, Atlas.GetTexture());
	glUniform1i(Program.Uniform("Coverage"), 0);
	glUniform1i(Program.Uniform("Image"), 1);
	glBindVertexArray(VertexArray);
	glBindBuffer(GL_ARRAY_BUFFER, VertexBuffer);
	glBufferData(GL_ARRAY_BUFFER, Vertices.Num() * sizeof(FOverlayVertex), Vertices.GetData(), GL_STREAM_DRAW);
	glDisable(GL_DEPTH_TEST);
	glDisable(GL_CULL_FACE);
	glEnable(GL_BLEND);
	glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
	glEnable(GL_SCISSOR_TEST);
	int32 DrawCalls = 0;
	for (const FRun& Run : Runs)
	{
		// Scissor boxes count rows from the bottom.
		const int32 X = static_cast<int32>(Run.Clip.Min.X);
		const int32 Top = static_cast<int32>(Run.Clip.Min.Y);
		const int32 Width = static_cast<int32>(Run.Clip.Max.X) - X;
		const int32 Height = static_cast<int32>(Run.Clip.Max.Y) - Top;
		// With a target 720 high, a clip from row 100 to 150 gives 720 - 100 - 50 = 570 as its
		// lower edge. Negative sizes are raised to 0 because glScissor rejects them and would keep
		// the previous box.
		glScissor(X, static_cast<int32>(TargetSize.Y) - Top - FMath::Max(Height, 0), FMath::Max(Width, 0), FMath::Max(Height, 0));
		if (Run.Image)
		{
			glActiveTexture(GL_TEXTURE1);
			glBindTexture(GL_TEXTURE_2D, Run.Image);
			glActiveTexture(GL_TEXTURE0);
		}
		glDrawArrays(GL_TRIANGLES, Run.FirstVertex, Run.VertexCount);
		++DrawCalls;
	}
	// Scissoring and blending are switched off again, while depth testing and culling stay off for
	// whatever draws next.
	glDisable(GL_SCISSOR_TEST);
	glDisable(GL_BLEND);
	glBindVertexArray(0);
	return DrawCalls;
}
