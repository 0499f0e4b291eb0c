#pragma once

#include "Core/Array.h"
#include "Core/Name.h"
#include "Core/SharedPointer.h"
#include "Slate/Widgets/SWidget.h"

// Finds widgets of a code-built tree by the class name SNew gave them, depth first, hidden pages included.
template <typename WidgetType>
void CollectWidgets(const TSharedRef<SWidget>& Widget, const TCHAR* Type, TArray<TSharedRef<WidgetType>>& Found)
{
	if (Widget->GetType() == FName(Type))
	{
		Found.Add(StaticCastSharedRef<WidgetType>(Widget));
	}
	FChildren* Children = Widget->GetChildren();
	for (int32 Index = 0; Children && Index < Children->Num(); ++Index)
	{
		CollectWidgets(Children->GetChildAt(Index), Type, Found);
	}
}

template <typename WidgetType>
TArray<TSharedRef<WidgetType>> FindWidgets(const TSharedRef<SWidget>& Root, const TCHAR* Type)
{
	TArray<TSharedRef<WidgetType>> Found;
	CollectWidgets(Root, Type, Found);
	return Found;
}
