#pragma once
// What kcam-host registers before its window loads the tools: the CAM commands it carries,
// and everything those commands, the palette and regeneration create by class id (the job
// store, the generator, every operation engine, the feed calculator, the tool database).
namespace kcamhost {

void RegisterComponents();
// What the window adds once it exists: the DNC and program-file commands, the forms of the
// tapping engines and of the offset command, and the tool store's windows.
// It also installs the window services of the dialogs' common library (help pages, palette
// numbers) for the rest of the process.
void RegisterWindowComponents();

}  // namespace kcamhost
