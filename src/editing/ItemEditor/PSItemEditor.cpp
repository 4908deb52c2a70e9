/*
 * Both operations have empty bodies, so an editor need override only what it uses.
 */
#include "editing/ItemEditor/PSItemEditor.h"

void PSItemEditor::editItem(const std::shared_ptr<PSItem>&, const std::shared_ptr<PSElement>&, std::int32_t,
                            const std::any&, const std::shared_ptr<PSItemEditorDelegate>&) {}

void PSItemEditor::cancel() {}
