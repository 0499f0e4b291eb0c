#include "Engine/Input/InputCoreTypes.h"

#include "CoreUObject/ObjectMacros.h"
#include "CoreUObject/PropertyText.h"

#define OSTREL_DEFINE_KEY(Name) const FKey EKeys::Name(TEXT(#Name));
OSTREL_DEFINE_KEY(MouseX)
OSTREL_DEFINE_KEY(MouseY)
OSTREL_DEFINE_KEY(LeftMouseButton)
OSTREL_DEFINE_KEY(RightMouseButton)
OSTREL_DEFINE_KEY(Tab)
OSTREL_DEFINE_KEY(Enter)
OSTREL_DEFINE_KEY(Escape)
OSTREL_DEFINE_KEY(SpaceBar)
OSTREL_DEFINE_KEY(Delete)
OSTREL_DEFINE_KEY(LeftShift)
OSTREL_DEFINE_KEY(RightShift)
OSTREL_DEFINE_KEY(LeftControl)
OSTREL_DEFINE_KEY(One)
OSTREL_DEFINE_KEY(Two)
OSTREL_DEFINE_KEY(Three)
OSTREL_DEFINE_KEY(Four)
OSTREL_DEFINE_KEY(Five)
OSTREL_DEFINE_KEY(Six)
OSTREL_DEFINE_KEY(Seven)
OSTREL_DEFINE_KEY(Eight)
OSTREL_DEFINE_KEY(Nine)
OSTREL_DEFINE_KEY(A)
OSTREL_DEFINE_KEY(C)
OSTREL_DEFINE_KEY(D)
OSTREL_DEFINE_KEY(E)
OSTREL_DEFINE_KEY(F)
OSTREL_DEFINE_KEY(I)
OSTREL_DEFINE_KEY(N)
OSTREL_DEFINE_KEY(P)
OSTREL_DEFINE_KEY(S)
OSTREL_DEFINE_KEY(T)
OSTREL_DEFINE_KEY(V)
OSTREL_DEFINE_KEY(W)
OSTREL_DEFINE_KEY(Y)
OSTREL_DEFINE_KEY(Z)
OSTREL_DEFINE_KEY(Gamepad_LeftX)
OSTREL_DEFINE_KEY(Gamepad_LeftY)
OSTREL_DEFINE_KEY(Gamepad_RightX)
OSTREL_DEFINE_KEY(Gamepad_RightY)
OSTREL_DEFINE_KEY(Gamepad_LeftTriggerAxis)
OSTREL_DEFINE_KEY(Gamepad_RightTriggerAxis)
OSTREL_DEFINE_KEY(Gamepad_LeftThumbstick)
OSTREL_DEFINE_KEY(Gamepad_RightThumbstick)
OSTREL_DEFINE_KEY(Gamepad_Special_Left)
OSTREL_DEFINE_KEY(Gamepad_Special_Right)
OSTREL_DEFINE_KEY(Gamepad_FaceButton_Bottom)
OSTREL_DEFINE_KEY(Gamepad_FaceButton_Right)
OSTREL_DEFINE_KEY(Gamepad_FaceButton_Left)
OSTREL_DEFINE_KEY(Gamepad_FaceButton_Top)
OSTREL_DEFINE_KEY(Gamepad_LeftShoulder)
OSTREL_DEFINE_KEY(Gamepad_RightShoulder)
OSTREL_DEFINE_KEY(Gamepad_LeftTrigger)
OSTREL_DEFINE_KEY(Gamepad_RightTrigger)
OSTREL_DEFINE_KEY(Gamepad_DPad_Up)
OSTREL_DEFINE_KEY(Gamepad_DPad_Down)
OSTREL_DEFINE_KEY(Gamepad_DPad_Right)
OSTREL_DEFINE_KEY(Gamepad_DPad_Left)
#undef OSTREL_DEFINE_KEY

namespace
{
const TArray<const FKey*>& AllKeys()
{
	static const TArray<const FKey*> Keys = {&EKeys::MouseX, &EKeys::MouseY, &EKeys::LeftMouseButton, &EKeys::RightMouseButton,
		&EKeys::Tab, &EKeys::Enter, &EKeys::Escape, &EKeys::SpaceBar, &EKeys::Delete, &EKeys::LeftShift, &EKeys::RightShift,
		&EKeys::LeftControl, &EKeys::One, &EKeys::Two, &EKeys::Three, &EKeys::Four, &EKeys::Five, &EKeys::Six, &EKeys::Seven,
		&EKeys::Eight, &EKeys::Nine, &EKeys::A, &EKeys::C, &EKeys::D, &EKeys::E, &EKeys::F, &EKeys::I, &EKeys::N, &EKeys::P,
		&EKeys::S, &EKeys::T, &EKeys::V, &EKeys::W, &EKeys::Y, &EKeys::Z, &EKeys::Gamepad_LeftX, &EKeys::Gamepad_LeftY,
		&EKeys::Gamepad_RightX, &EKeys::Gamepad_RightY, &EKeys::Gamepad_LeftTriggerAxis, &EKeys::Gamepad_RightTriggerAxis,
		&EKeys::Gamepad_LeftThumbstick, &EKeys::Gamepad_RightThumbstick, &EKeys::Gamepad_Special_Left,
		&EKeys::Gamepad_Special_Right, &EKeys::Gamepad_FaceButton_Bottom, &EKeys::Gamepad_FaceButton_Right,
		&EKeys::Gamepad_FaceButton_Left, &EKeys::Gamepad_FaceButton_Top, &EKeys::Gamepad_LeftShoulder,
		&EKeys::Gamepad_RightShoulder, &EKeys::Gamepad_LeftTrigger, &EKeys::Gamepad_RightTrigger, &EKeys::Gamepad_DPad_Up,
		&EKeys::Gamepad_DPad_Down, &EKeys::Gamepad_DPad_Right, &EKeys::Gamepad_DPad_Left};
	return Keys;
}
} // namespace

bool FKey::IsValid() const
{
	return !KeyName.IsNone() && EKeys::GetKeyByName(KeyName) == *this;
}

bool FKey::IsGamepadKey() const
{
	return KeyName.ToString().StartsWith(TEXT("Gamepad_"));
}

bool FKey::IsAxis1D() const
{
	return *this == EKeys::MouseX || *this == EKeys::MouseY || *this == EKeys::Gamepad_LeftX || *this == EKeys::Gamepad_LeftY ||
		   *this == EKeys::Gamepad_RightX || *this == EKeys::Gamepad_RightY || *this == EKeys::Gamepad_LeftTriggerAxis ||
		   *this == EKeys::Gamepad_RightTriggerAxis;
}

bool FKey::IsMouseAxis() const
{
	return *this == EKeys::MouseX || *this == EKeys::MouseY;
}

FKey EKeys::GetKeyByName(FName Name)
{
	// Names compare ignoring case, so "escape" finds Escape.
	for (const FKey* Key : AllKeys())
	{
		if (Key->KeyName == Name)
		{
			return *Key;
		}
	}
	return FKey();
}

void TStructTextFormat<FKey>::Export(FString& Out, const FKey& Value, int32 PortFlags)
{
	Out += Value.KeyName.ToString();
}

bool TStructTextFormat<FKey>::Import(const TCHAR*& Buffer, FKey& Value, int32 PortFlags)
{
	FString Text;
	const TCHAR* End = PropertyText::ReadStringValue(Buffer, Text, PortFlags);
	if (!End)
	{
		return false;
	}
	// The struct form "(KeyName=W)" is read too.
	Text.TrimStartAndEndInline();
	if (Text.StartsWith(TEXT("(KeyName=")) && Text.EndsWith(TEXT(")")))
	{
		Text = Text.Mid(9, Text.Len() - 10).TrimQuotes();
	}
	Value = FKey(FName(Text));
	Buffer = End;
	return true;
}
