/*
 * Defines the shared visibility values, each wrapping one private enum value that the EVisibility
 * tests compare.
 */
#include "Slate/Layout/Visibility.h"

const EVisibility EVisibility::Visible(ValueVisible);
const EVisibility EVisibility::Collapsed(ValueCollapsed);
const EVisibility EVisibility::Hidden(ValueHidden);
const EVisibility EVisibility::HitTestInvisible(ValueHitTestInvisible);
const EVisibility EVisibility::SelfHitTestInvisible(ValueSelfHitTestInvisible);
