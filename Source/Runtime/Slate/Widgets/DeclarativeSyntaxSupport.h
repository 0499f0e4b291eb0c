/*
 * Turns one expression into a constructed widget: the macros generate a chainable argument struct,
 * and SNew or SAssignNew feeds it to a new widget. Calls, brackets and + bind tighter than <<=, so
 * the whole chain is gathered in one FArguments before the widget sees it. The widget is created
 * under shared ownership, exposed to a variable if asked, and then given its arguments, first
 * through SWidgetConstruct and then through Construct. The argument object is a temporary that
 * dies with the full expression, so Construct must copy what it wants to keep.
 */
#pragma once

#include "Slate/Widgets/SWidget.h"
#include "Slate/Widgets/SNullWidget.h"

#include <type_traits>
#include <utility>

// The engine's declarative widget syntax:
//     SNew(SBorder).Padding(24)[ SNew(STextBlock).Text(Title) ]
//     SAssignNew(TitleText, STextBlock).Font(FCoreStyle::GetDefaultFontStyle("Bold", 96))
//     SNew(SVerticalBox) + SVerticalBox::Slot().AutoHeight()[ ... ]
// A widget declares its arguments between SLATE_BEGIN_ARGS and SLATE_END_ARGS and takes them in Construct.

// The arguments every widget takes.
struct FSlateBaseNamedArgs
{
	TAttribute<EVisibility> _Visibility = EVisibility::Visible;
	TAttribute<bool> _IsEnabled = true;
	EWidgetClipping _Clipping = EWidgetClipping::Inherit;
	FName _Tag;
	// Starts unset, unlike visibility and enabled above, so IsSet() tells "no tool tip given" from
	// an empty text that was given.
	TAttribute<FText> _ToolTipText;
};

// Takes the final argument struct as its parameter so that the shared setters return that type.
// After .IsEnabled(false) the chain can therefore go on with the widget's own arguments.
template <typename ArgumentsType>
struct TSlateBaseNamedArgs : public FSlateBaseNamedArgs
{
	ArgumentsType& Visibility(const TAttribute<EVisibility>& InVisibility)
	{
		_Visibility = InVisibility;
		return Me();
	}
	// A plain value converts to a set attribute; a bound attribute is copied with its getter, so
	// it stays live after construction.
	ArgumentsType& IsEnabled(const TAttribute<bool>& InIsEnabled)
	{
		_IsEnabled = InIsEnabled;
		return Me();
	}
	ArgumentsType& Clipping(EWidgetClipping InClipping)
	{
		_Clipping = InClipping;
		return Me();
	}
	ArgumentsType& Tag(FName InTag)
	{
		_Tag = InTag;
		return Me();
	}
	ArgumentsType& ToolTipText(const TAttribute<FText>& InToolTipText)
	{
		_ToolTipText = InToolTipText;
		return Me();
	}
	// The cast is valid only because ArgumentsType derives from this struct with itself as the
	// parameter, as SLATE_BEGIN_ARGS arranges.
	ArgumentsType& Me() { return static_cast<ArgumentsType&>(*this); }
};

// A slot argument: the widget a declaration puts in a named place.
struct FAlwaysValidWidget
{
	// A shared reference cannot be null, so an unfilled slot holds the null widget and a parent
	// can add it without a check.
	TSharedRef<SWidget> Widget = SNullWidget::NullWidget;
};

// Returned by a named slot's empty call to wait for the bracketed child. It holds references into
// the argument object, so it must not outlive the expression.
template <typename DeclarationType>
struct TNamedSlotProperty
{
	DeclarationType& Owner;
	FAlwaysValidWidget& SlotContent;
	DeclarationType& operator[](const TSharedRef<SWidget>& InChild)
	{
		SlotContent.Widget = InChild;
		// Returning the arguments, not this proxy, lets the chain continue: in .Header()[A][B] the
		// second bracket goes to the default slot, if the widget declares one.
		return Owner;
	}
};

// The argument macros reach Me() through this->, so that the arguments of a widget template find it in their base.
#define SLATE_BEGIN_ARGS(WidgetType)                                                                                   \
public:                                                                                                                \
	struct FArguments : public TSlateBaseNamedArgs<FArguments>                                                         \
	{                                                                                                                  \
		using WidgetArgsType = FArguments;                                                                             \
		FArguments()

// Closes the struct. The FArguments() that SLATE_BEGIN_ARGS leaves open needs its initialiser
// list, if any, and its body written before the arguments are declared.
#define SLATE_END_ARGS()                                                                                               \
	}                                                                                                                  \
	;

// For (float, Width) this makes the field _Width and the setters Width and Width_Lambda. The
// attribute stays unset unless the FArguments constructor or the caller sets it. A type containing
// a comma outside parentheses would be split by the preprocessor, so give it an alias first.
#define SLATE_ATTRIBUTE(AttrType, AttrName)                                                                            \
	TAttribute<AttrType> _##AttrName;                                                                                  \
	WidgetArgsType& AttrName(const TAttribute<AttrType>& InAttribute)                                                  \
	{                                                                                                                  \
		_##AttrName = InAttribute;                                                                                     \
		return this->Me();                                                                                             \
	}                                                                                                                  \
	template <typename FunctorType>                                                                                    \
	WidgetArgsType& AttrName##_Lambda(FunctorType&& InFunctor)                                                         \
	{                                                                                                                  \
		_##AttrName = TAttribute<AttrType>::CreateLambda(std::forward<FunctorType>(InFunctor));                        \
		return this->Me();                                                                                             \
	}

// A value fixed when the widget is declared, with no getter form. A plain type such as float has
// no initial value here, so the FArguments constructor must set it if the caller may leave it out.
#define SLATE_ARGUMENT(ArgType, ArgName)                                                                               \
	ArgType _##ArgName;                                                                                                \
	WidgetArgsType& ArgName(ArgType InArg)                                                                             \
	{                                                                                                                  \
		_##ArgName = std::move(InArg);                                                                                 \
		return this->Me();                                                                                             \
	}

// Keeps only the pointer: the style must outlive its use by the widget. The field has no initial
// value, so the FArguments constructor must give it one, either a default style or null.
#define SLATE_STYLE_ARGUMENT(ArgType, ArgName)                                                                         \
	const ArgType* _##ArgName;                                                                                         \
	WidgetArgsType& ArgName(const ArgType* InArg)                                                                      \
	{                                                                                                                  \
		_##ArgName = InArg;                                                                                            \
		return this->Me();                                                                                             \
	}

// An event: a delegate, a lambda, or a method of the widget (held weakly) or of another object (held raw).
#define SLATE_EVENT(DelegateName, EventName)                                                                           \
	DelegateName _##EventName;                                                                                         \
	WidgetArgsType& EventName(const DelegateName& InDelegate)                                                          \
	{                                                                                                                  \
		_##EventName = InDelegate;                                                                                     \
		return this->Me();                                                                                             \
	}                                                                                                                  \
	template <typename FunctorType>                                                                                    \
	WidgetArgsType& EventName##_Lambda(FunctorType&& InFunctor)                                                        \
	{                                                                                                                  \
		_##EventName = DelegateName::CreateLambda(std::forward<FunctorType>(InFunctor));                               \
		return this->Me();                                                                                             \
	}

// The child can be given as SlotName()[Child] or SlotName(Child). Both write the same field, so
// the last one wins. Me() must convert to DeclarationType, which is why it is normally FArguments.
#define SLATE_NAMED_SLOT(DeclarationType, SlotName)                                                                    \
	FAlwaysValidWidget _##SlotName;                                                                                    \
	TNamedSlotProperty<DeclarationType> SlotName() { return TNamedSlotProperty<DeclarationType>{this->Me(), _##SlotName}; } \
	DeclarationType& SlotName(const TSharedRef<SWidget>& InChild)                                                      \
	{                                                                                                                  \
		_##SlotName.Widget = InChild;                                                                                  \
		return this->Me();                                                                                             \
	}

// A named slot that a bare bracket on the arguments also fills. Use it once per widget, since a
// second use would define the same operator[] again.
#define SLATE_DEFAULT_SLOT(DeclarationType, SlotName)                                                                  \
	SLATE_NAMED_SLOT(DeclarationType, SlotName)                                                                        \
	DeclarationType& operator[](const TSharedRef<SWidget>& InChild)                                                    \
	{                                                                                                                  \
		_##SlotName.Widget = InChild;                                                                                  \
		return this->Me();                                                                                             \
	}

// A list of slots, added with `+ SPanel::Slot()...`.
#define SLATE_SLOT_ARGUMENT(SlotType, SlotName)                                                                        \
	TArray<SlotType> _##SlotName;                                                                                      \
	WidgetArgsType& operator+(const SlotType& InSlot)                                                                  \
	{                                                                                                                  \
		_##SlotName.Add(InSlot);                                                                                       \
		return this->Me();                                                                                             \
	}

// Made by SNew: the widget, owned from the start, constructed from its arguments by operator<<=.
template <typename WidgetType>
class TSlateDecl
{
public:
	// MakeShared passes no arguments, so the widget type needs a default constructor; everything
	// else reaches it in Construct.
	TSlateDecl(const char* InType, const char* InFile, int32 InLine) : Widget(MakeShared<WidgetType>())
	{
		Widget->SetWidgetType(InType);
	}

	// Assigns the variable before Construct runs, so code called from there can already use it.
	// The variable may be of a base type and shares ownership of the widget.
	template <typename ExposeAsWidgetType>
	TSlateDecl&& Expose(TSharedPtr<ExposeAsWidgetType>& OutVarToInit) &&
	{
		OutVarToInit = Widget.ToSharedPtr();
		// Handed on as an rvalue because operator<<= accepts nothing else.
		return std::move(*this);
	}
	// The same for a reference variable, which must already refer to some widget; that one is
	// released in exchange.
	template <typename ExposeAsWidgetType>
	TSlateDecl&& Expose(TSharedRef<ExposeAsWidgetType>& OutVarToInit) &&
	{
		OutVarToInit = Widget;
		return std::move(*this);
	}

	TSharedRef<WidgetType> operator<<=(const typename WidgetType::FArguments& InArgs) &&
	{
		Widget->SWidgetConstruct(InArgs);
		// Chosen by the static WidgetType, so each widget needs a Construct that accepts its own
		// FArguments.
		Widget->Construct(InArgs);
		// Returns a second reference; this object then dies with the expression and leaves the
		// caller holding the widget.
		return Widget;
	}

private:
	TSharedRef<WidgetType> Widget;
};

template <typename WidgetType>
TSlateDecl<WidgetType> MakeTDecl(const char* InType, const char* InFile, int32 InLine)
{
	return TSlateDecl<WidgetType>(InType, InFile, InLine);
}

// The right side of <<= is evaluated first, so bracketed children are fully constructed before
// their parent is even created.
#define SNew(WidgetType, ...) MakeTDecl<WidgetType>(#WidgetType, __FILE__, __LINE__) <<= WidgetType::FArguments()
// ExposeAs is still unassigned while the arguments are evaluated: a lambda among them that
// captures it by value gets the old pointer.
#define SAssignNew(ExposeAs, WidgetType, ...)                                                                          \
	MakeTDecl<WidgetType>(#WidgetType, __FILE__, __LINE__).Expose(ExposeAs) <<= WidgetType::FArguments()
