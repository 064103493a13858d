/*
 * Builds the eight part packages of a convert type, six through the factory and two directly, and
 * owns them while controllers borrow them through the accessors.
 */
#include "ui/UConvertUIPackage.h"

#include "frame/UConvertTypeOptions.h"
#include "ui/UConvertPartUIPackages.h"
#include "ui/UConvertSessionUIFactory.h"

TConvertUIPackage::TConvertUIPackage(const TConvertTypeOptions &options)
    : FSourceArea(TConvertSessionUIFactory::NewSourceAreaUIPackage(options)),
      FDestArea(TConvertSessionUIFactory::NewDestAreaUIPackage(options)),
      FItemMap(TConvertSessionUIFactory::NewItemMapUIPackage(options)),
      FFieldMap(TConvertSessionUIFactory::NewFieldMapUIPackage(options)),
      FPreview(TConvertSessionUIFactory::NewPreviewUIPackage(options)),
      FRowsSelect(std::make_unique<TConvertRowsSelectUIPackage>()),
      FExecute(TConvertSessionUIFactory::NewExecuteUIPackage(options)),
      FMisc(std::make_unique<TConvertMiscUIPackage>())
{
}

// Defined here because the header only forward-declares the two directly made packages, and
// unique_ptr needs the full class to delete them.
TConvertUIPackage::~TConvertUIPackage() = default;

void TConvertUIPackage::Install(QWidget *form)
{
    // A braced list needs one element type, hence the casts of the two derived pointers.
    for (TPartUIPackage *part : {FSourceArea.get(), FDestArea.get(), FItemMap.get(), FFieldMap.get(),
                                 FPreview.get(), static_cast<TPartUIPackage *>(FRowsSelect.get()), FExecute.get(),
                                 static_cast<TPartUIPackage *>(FMisc.get())})
        part->Install(form);
}
