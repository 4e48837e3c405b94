/*
 * Fills the viewer catalogue with one entry per document kind, from spreadsheets to video. An
 * entry pairs a route name taken from the screen class with a function that makes that screen, so
 * registering constructs no screen; one comes into being only when its function is called.
 */
#include "view/doc/doc_viewer/viewers.h"

#include "shell/viewer_catalog.h"
#include "view/doc/doc_viewer/audio_player.h"
#include "view/doc/doc_viewer/image_viewer.h"
#include "view/doc/doc_viewer/new_csv.h"
#include "view/doc/doc_viewer/new_excel.h"
#include "view/doc/doc_viewer/pdf_viewer.h"
#include "view/doc/doc_viewer/text_viewer.h"
#include "view/doc/doc_viewer/video_player_view.h"

// In each entry the class given to routeNameOf and the class after new must be the same, or the
// route name would stand for a different screen than the one opened. The functions capture
// nothing, so they can be called at any later time, and each call makes a new screen.
void registerViewers()
{
    using shell::Screen;
    using shell::ViewerCatalog;
    ViewerCatalog::registerViewer(core::DocumentKind::Excel, {Screen::routeNameOf<UpdatedExelFileViewerScreen>(),
                                                               [] { return new UpdatedExelFileViewerScreen; }});
    ViewerCatalog::registerViewer(core::DocumentKind::Csv, {Screen::routeNameOf<UpdateCsvViewerScreen>(),
                                                             [] { return new UpdateCsvViewerScreen; }});
    ViewerCatalog::registerViewer(core::DocumentKind::Pdf,
                                  {Screen::routeNameOf<PdfViewerScreen>(), [] { return new PdfViewerScreen; }});
    ViewerCatalog::registerViewer(core::DocumentKind::Image,
                                  {Screen::routeNameOf<ImageViewerScreen>(), [] { return new ImageViewerScreen; }});
    ViewerCatalog::registerViewer(core::DocumentKind::Text, {Screen::routeNameOf<TextFileViewerScreen>(),
                                                              [] { return new TextFileViewerScreen; }});
    ViewerCatalog::registerViewer(core::DocumentKind::Audio,
                                  {Screen::routeNameOf<AudioViewerScreen>(), [] { return new AudioViewerScreen; }});
    ViewerCatalog::registerViewer(core::DocumentKind::Video,
                                  {Screen::routeNameOf<VideoViewerScreen>(), [] { return new VideoViewerScreen; }});
}
