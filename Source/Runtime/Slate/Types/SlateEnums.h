#pragma once

#include "Core/CoreTypes.h"

// Where a child sits in the space its slot gives it, along each axis.
enum EHorizontalAlignment : uint8
{
	HAlign_Fill,
	HAlign_Left,
	HAlign_Center,
	HAlign_Right,
};

enum EVerticalAlignment : uint8
{
	VAlign_Fill,
	VAlign_Top,
	VAlign_Center,
	VAlign_Bottom,
};

enum EOrientation : uint8
{
	Orient_Horizontal,
	Orient_Vertical,
};

namespace ETextJustify
{
enum Type : uint8
{
	Left,
	Center,
	Right,
};
}

// Whether a widget clips what it and its children draw to its own bounds.
enum class EWidgetClipping : uint8
{
	Inherit,
	ClipToBounds,
};

// How a scale box scales its content into the space it is given.
namespace EStretch
{
enum Type : uint8
{
	None,
	Fill,
	ScaleToFit,
	ScaleToFitX,
	ScaleToFitY,
	ScaleToFill,
	UserSpecified,
};
}

// Which ways a scale box may scale: only down, only up, or both.
namespace EStretchDirection
{
enum Type : uint8
{
	Both,
	DownOnly,
	UpOnly,
};
}

enum class ECheckBoxState : uint8
{
	Unchecked,
	Checked,
	Undetermined,
};

namespace ETextCommit
{
enum Type : uint8
{
	Default,
	OnEnter,
	OnUserMovedFocus,
	OnCleared,
};
}

// How a selection was made.
namespace ESelectInfo
{
enum Type : uint8
{
	OnKeyPress,
	OnNavigation,
	OnMouseClick,
	Direct,
};
}

// Why a widget gained or lost keyboard focus.
enum class EFocusCause : uint8
{
	Mouse,
	Navigation,
	SetDirectly,
	Cleared,
	OtherWidgetLostFocus,
	WindowActivate,
};
