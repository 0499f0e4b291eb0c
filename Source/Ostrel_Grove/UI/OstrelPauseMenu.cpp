#include "Ostrel_Grove/UI/OstrelPauseMenu.h"

#include "Ostrel_Grove/Player/OstrelPlayer.h"
#include "Slate/Styling/CoreStyle.h"
#include "Slate/Widgets/SBorder.h"
#include "Slate/Widgets/SBoxPanel.h"
#include "Slate/Widgets/STextBlock.h"

TSharedRef<SWidget> UOstrelPauseMenu::RebuildWidget()
{
	const FLinearColor TextColor(0.9f, 0.88f, 0.82f, 1.0f);
	return SNew(SBorder)
		.BorderImage(FCoreStyle::Get().GetBrush(FName(TEXT("GenericWhiteBox"))))
		.BorderBackgroundColor(FLinearColor(0.0f, 0.0f, 0.0f, 0.7f))
		.HAlign(HAlign_Center)
		.VAlign(VAlign_Center)[SNew(SVerticalBox)
								   + SVerticalBox::Slot().AutoHeight().HAlign(HAlign_Center)
										 [SNew(STextBlock)
												 .Text(FText::FromString(TEXT("PAUSED")))
												 .Font(FCoreStyle::GetDefaultFontStyle(FName(TEXT("Bold")), 48.0f))
												 .ColorAndOpacity(TextColor)]
								   + SVerticalBox::Slot().AutoHeight().HAlign(HAlign_Center).Padding(0.0f, 16.0f, 0.0f, 0.0f)
										 [SNew(STextBlock)
												 .Text(FText::FromString(TEXT("Press Esc to resume")))
												 .Font(FCoreStyle::GetDefaultFontStyle(FName(TEXT("Regular")), 20.0f))
												 .ColorAndOpacity(TextColor)]];
}

void UOstrelPauseMenu::SetOwningOstrelPlayer(AOstrelPlayer* Player)
{
	OwningPlayer = Player;
}
