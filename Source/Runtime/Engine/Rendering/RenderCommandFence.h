#pragma once

// Marks a point in the stream of commands the game thread hands to the renderer; complete once the renderer has
// processed everything issued before BeginFence. Our renderer gathers the scene on the game thread when it draws, so
// there is no command queue to wait on: every command has taken effect when the call that issued it returns, and a
// fence is complete as soon as it has begun. A fence that never began is complete too.
class FRenderCommandFence
{
public:
	void BeginFence() {}
	bool IsFenceComplete() const { return true; }
};
