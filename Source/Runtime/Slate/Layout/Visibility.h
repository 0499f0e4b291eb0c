#pragma once

#include "Core/CoreTypes.h"

// Whether a widget is drawn, takes space in layout and receives the pointer.
struct EVisibility
{
	static const EVisibility Visible;
	// Takes no space and is not drawn.
	static const EVisibility Collapsed;
	// Takes space but is not drawn.
	static const EVisibility Hidden;
	// Drawn, but neither it nor its children take the pointer.
	static const EVisibility HitTestInvisible;
	// Drawn; its children take the pointer, it does not.
	static const EVisibility SelfHitTestInvisible;

	constexpr EVisibility() = default;

	bool IsVisible() const { return Value != ValueCollapsed && Value != ValueHidden; }
	bool IsCollapsed() const { return Value == ValueCollapsed; }
	bool IsHitTestVisible() const { return Value == ValueVisible; }
	bool AreChildrenHitTestVisible() const { return Value == ValueVisible || Value == ValueSelfHitTestInvisible; }
	bool operator==(const EVisibility& Other) const { return Value == Other.Value; }
	bool operator!=(const EVisibility& Other) const { return Value != Other.Value; }

private:
	enum : uint8
	{
		ValueVisible,
		ValueCollapsed,
		ValueHidden,
		ValueHitTestInvisible,
		ValueSelfHitTestInvisible,
	};
	constexpr explicit EVisibility(uint8 InValue) : Value(InValue) {}

	uint8 Value = ValueVisible;
};
