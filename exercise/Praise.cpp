// The praise's operations, compiled once for the exercise's application, in a unit of their own so that the screens build
// side by side.
#include "exercise/App.h"
#include "exercise/Praise.h"

template IMAnimationBase<IMTheoraView>* IMApp<App>::OpenPraise(IMDialogBase<IMEmptyView>*, int, int,
                                                           IMStaticPictureBase<IMTextureView>**);
template long IMApp<App>::ShowPraise(int, int);
template long IMApp<App>::ShowFinalPraise(IMDialogBase<IMEmptyView>*);
