#include "Core/ConsoleVariablesEngine.h"

#include "Core/ConsoleManager.h"

void RegisterEngineConsoleVariables(IConsoleManager& Manager)
{
	// Rendering features driven by the user settings.
	Manager.RegisterConsoleVariable(TEXT("r.MotionBlurQuality"), 4,
		TEXT("Motion blur quality: 0 off, 1 low, 2 medium, 3 high, 4 very high."), ECVF_Scalability | ECVF_RenderThreadSafe);
	Manager.RegisterConsoleVariable(TEXT("r.VolumetricFog"), 1, TEXT("Whether volumetric fog is drawn (0 or 1)."),
		ECVF_Scalability | ECVF_RenderThreadSafe);
	Manager.RegisterConsoleVariable(TEXT("r.VolumetricFog.GridPixelSize"), 16,
		TEXT("Screen pixels covered by one cell of the volumetric fog grid; smaller is finer and slower."),
		ECVF_Scalability | ECVF_RenderThreadSafe);
	Manager.RegisterConsoleVariable(TEXT("r.VolumetricFog.GridSizeZ"), 64, TEXT("Depth slices of the volumetric fog grid."),
		ECVF_Scalability | ECVF_RenderThreadSafe);

	// Lighting, reflections and anti-aliasing read by the level lighting and the network viewport reports.
	Manager.RegisterConsoleVariable(TEXT("r.Lumen.DiffuseIndirect.Allow"), 1,
		TEXT("Whether dynamic global illumination may be used (0 selects the cheaper lighting path)."),
		ECVF_Scalability | ECVF_RenderThreadSafe);
	Manager.RegisterConsoleVariable(TEXT("r.Lumen.Reflections.Allow"), 1, TEXT("Whether dynamic reflections may be used."),
		ECVF_Scalability | ECVF_RenderThreadSafe);
	Manager.RegisterConsoleVariable(TEXT("r.Lumen.Reflections.ScreenTraces"), 1,
		TEXT("Whether reflections trace the screen before the scene."), ECVF_Scalability | ECVF_RenderThreadSafe);
	Manager.RegisterConsoleVariable(TEXT("r.AntiAliasingMethod"), 4,
		TEXT("Anti-aliasing method: 0 none, 1 FXAA, 2 temporal, 3 MSAA, 4 temporal super-resolution."),
		ECVF_Scalability | ECVF_RenderThreadSafe);
	Manager.RegisterConsoleVariable(TEXT("r.ScreenPercentage"), 100.0f, TEXT("Rendering resolution as a percentage of the output."),
		ECVF_Scalability | ECVF_RenderThreadSafe);

	// Water surface reflections. The renderer draws one, of the sky, and has no screen-space or traced reflections
	// to choose between, so it offers only this switch: no variable claims a reflection pass that does not exist.
	Manager.RegisterConsoleVariable(TEXT("r.Water.SingleLayer.Reflection"), 1,
		TEXT("Water reflections: 0 off; 1, 2 or 3 the water's reflection of the sky, the renderer's one method."), ECVF_RenderThreadSafe);

	// GPU profiling and screenshots used by the viewport audit.
	Manager.RegisterConsoleVariable(TEXT("r.ProfileGPU.ShowUI"), 1, TEXT("Whether a GPU profile opens its viewer."), ECVF_Default);
	Manager.RegisterConsoleVariable(TEXT("r.ProfileGPU.Root"), TEXT("*"),
		TEXT("Wildcard of the GPU events a profile reports (\"*\" for all)."), ECVF_Default);
	Manager.RegisterConsoleVariable(TEXT("r.ProfileGPU.ThresholdPercent"), 0.0f,
		TEXT("GPU events below this share of the frame are left out of a profile."), ECVF_Default);
	Manager.RegisterConsoleVariable(TEXT("r.ScreenshotDelegate"), 1,
		TEXT("Whether screenshots are handed to the screenshot-captured event instead of being saved directly."), ECVF_Default);

	// Scalability groups read by the level generator (shadow twin budget, effects) and the renderer (shadows, bloom,
	// anti-aliasing).
	Manager.RegisterConsoleVariable(TEXT("sg.ShadowQuality"), 3, TEXT("Shadow quality group: 0 low to 4 cinematic."),
		ECVF_ScalabilityGroup);
	Manager.RegisterConsoleVariable(TEXT("sg.PostProcessQuality"), 3, TEXT("Post-processing quality group: 0 low to 4 cinematic."),
		ECVF_ScalabilityGroup);
	Manager.RegisterConsoleVariable(TEXT("sg.AntiAliasingQuality"), 3, TEXT("Anti-aliasing quality group: 0 low to 4 cinematic."),
		ECVF_ScalabilityGroup);
	Manager.RegisterConsoleVariable(TEXT("sg.EffectsQuality"), 3, TEXT("Effects quality group: 0 low to 4 cinematic."),
		ECVF_ScalabilityGroup);

	// Frame pacing, movement and network diagnostics.
	Manager.RegisterConsoleVariable(TEXT("t.MaxFPS"), 0.0f, TEXT("Frame-rate cap; 0 for none."), ECVF_Default);
	Manager.RegisterConsoleVariable(TEXT("p.NetUsePackedMovementRPCs"), 1,
		TEXT("Whether character movement is sent in the packed form."), ECVF_Default);
	Manager.RegisterConsoleVariable(TEXT("net.BitReader.EnsureOnOverflow"), 0,
		TEXT("Whether reading past the end of a network bit stream raises an ensure."), ECVF_Default);
	Manager.RegisterConsoleVariable(TEXT("BitReader.LogFatalOnOverflow"), 0,
		TEXT("Whether reading past the end of a network bit stream is fatal."), ECVF_Default);

	// Memory: how often the engine's loop frees destroyed objects.
	Manager.RegisterConsoleVariable(TEXT("gc.TimeBetweenPurgingPendingKillObjects"), 61.1f,
		TEXT("Seconds of play between garbage collections, which free destroyed actors and components and their names."),
		ECVF_Default);
}
