#pragma once

class FJsonObject;
struct FSceneView;

namespace OstrelNetworkViewportAudit
{
// Adds to a frame evidence record what a fresh view of the local player finishes its frame with: the reflection,
// anti-aliasing and exposure choices and the grading values of its final post-process settings, read from the same
// settings the renderer draws that view with.
void WriteFinalViewFields(FJsonObject& Record, const FSceneView& View);
} // namespace OstrelNetworkViewportAudit
