#pragma once

// The bar code tool (tool 14): a square dragged on the canvas becomes a
// barcode on the current layer with the last-used symbology and options,
// selected in one undo entry, and its properties dialog opens on it as the
// window's modeless tool dialog. A selection tool underneath, like the
// basic shape tools; it rests while a modeless tool dialog is open.

#include "ui/tools/selectiontool.h"

class BarCodeTool : public SelectionTool
{
public:
    explicit BarCodeTool(EditWindow *canvas);
    ~BarCodeTool() override;

    void mousePress(Point2 &point) override;
    void refresh() override;
    void mouseMove(Point2 &point) override;
    void mouseRelease(Point2 &point) override;
    void drawOverlay(QPainter *painter, const QTransform &view) override;
    bool statusText(QString &text, bool &replace) override;
    const char *name() const override { return "BarCode"; }

    static QString hintText();

    Point2 centre;
    Point2 size;
    bool square = false;

private:
    bool drawing() const { return dragMode == DragNone && pressed; }
    bool dialogOpen() const;
    void showHint();
    void createBarCode();
};
