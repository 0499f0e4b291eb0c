#include "Render/OverlayPainter.h"

#include "Core/Math/MathUtility.h"
#include "Render/SceneShaders.h"

#include <epoxy/gl.h>

#include <cstddef>

FOverlayPainter::~FOverlayPainter()
{
	glDeleteBuffers(1, &VertexBuffer);
	glDeleteVertexArrays(1, &VertexArray);
}

bool FOverlayPainter::Initialize()
{
	if (!Program.Build(TEXT("the overlay"), {SceneShaders::OverlayVertex}, {SceneShaders::OverlayFragment}))
	{
		return false;
	}
	glGenVertexArrays(1, &VertexArray);
	glGenBuffers(1, &VertexBuffer);
	glBindVertexArray(VertexArray);
	glBindBuffer(GL_ARRAY_BUFFER, VertexBuffer);
	glEnableVertexAttribArray(0);
	glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(FOverlayVertex), reinterpret_cast<void*>(offsetof(FOverlayVertex, Position)));
	glEnableVertexAttribArray(1);
	glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(FOverlayVertex), reinterpret_cast<void*>(offsetof(FOverlayVertex, Color)));
	glBindVertexArray(0);
	return true;
}

void FOverlayPainter::Begin(const FVector2D& InTargetSize)
{
	TargetSize = InTargetSize;
	Vertices.Reset();
	Runs.Reset();
	Clips.Reset();
}

FOverlayPainter::FClipRect FOverlayPainter::CurrentClip() const
{
	return Clips.IsEmpty() ? FClipRect{FVector2D(0.0, 0.0), TargetSize} : Clips.Last();
}

void FOverlayPainter::PushClip(const FVector2D& Position, const FVector2D& Size)
{
	const FClipRect Outer = CurrentClip();
	FClipRect Clip{FVector2D(FMath::Max(Position.X, Outer.Min.X), FMath::Max(Position.Y, Outer.Min.Y)),
		FVector2D(FMath::Min(Position.X + Size.X, Outer.Max.X), FMath::Min(Position.Y + Size.Y, Outer.Max.Y))};
	Clip.Max = FVector2D(FMath::Max(Clip.Max.X, Clip.Min.X), FMath::Max(Clip.Max.Y, Clip.Min.Y));
	Clips.Add(Clip);
}

void FOverlayPainter::PopClip()
{
	if (!Clips.IsEmpty())
	{
		Clips.Pop();
	}
}

void FOverlayPainter::DrawRect(const FVector2D& Position, const FVector2D& Size, const FLinearColor& Color)
{
	const FClipRect Clip = CurrentClip();
	if (Runs.IsEmpty() || Runs.Last().Clip.Min != Clip.Min || Runs.Last().Clip.Max != Clip.Max)
	{
		Runs.Add({Clip, Vertices.Num(), 0});
	}
	const float X0 = static_cast<float>(Position.X);
	const float Y0 = static_cast<float>(Position.Y);
	const float X1 = static_cast<float>(Position.X + Size.X);
	const float Y1 = static_cast<float>(Position.Y + Size.Y);
	const float Corners[6][2] = {{X0, Y0}, {X1, Y0}, {X1, Y1}, {X0, Y0}, {X1, Y1}, {X0, Y1}};
	for (const auto& Corner : Corners)
	{
		Vertices.Add({{Corner[0], Corner[1]}, {Color.R, Color.G, Color.B, Color.A}});
	}
	Runs.Last().VertexCount += 6;
}

int32 FOverlayPainter::End()
{
	if (Vertices.IsEmpty())
	{
		return 0;
	}
	Program.Use();
	glUniform2f(Program.Uniform("TargetSize"), static_cast<float>(TargetSize.X), static_cast<float>(TargetSize.Y));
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
		const int32 Width = static_cast<int32>(Run.Clip.Max.X) - X;
		const int32 Height = static_cast<int32>(Run.Clip.Max.Y) - static_cast<int32>(Run.Clip.Min.Y);
		const int32 Y = static_cast<int32>(TargetSize.Y) - static_cast<int32>(Run.Clip.Max.Y);
		glScissor(X, Y, FMath::Max(Width, 0), FMath::Max(Height, 0));
		glDrawArrays(GL_TRIANGLES, Run.FirstVertex, Run.VertexCount);
		++DrawCalls;
	}
	glDisable(GL_SCISSOR_TEST);
	glDisable(GL_BLEND);
	glBindVertexArray(0);
	return DrawCalls;
}
