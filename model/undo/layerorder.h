#pragma once

// The cut order of the layers in use, as the history takes it around each
// step: Undo and Redo give back the order the user had, also to a layer the
// step emptied, which loses its place in the order while no shape uses it.

#include <QList>
#include <QtGlobal>

class CutSetting;

struct LayerOrder
{
    // The layers in use, the first cut first. Read as pointers only: a record
    // is looked at again only once it is found among the current layers.
    QList<CutSetting *> layers;
    // Each layer's emptiedCount when the order was taken.
    QList<quint32> emptied;
    // A running count: of two orders, the smaller was taken first.
    quint64 takenAt = 0;
};

LayerOrder currentLayerOrder();

// Puts the layers in use in the order `order` holds them; layers it does not
// hold follow in their own order. True when a priority changed.
bool restoreLayerOrder(const LayerOrder &order);

// After a step: a layer `before` holds that the step emptied and filled again
// takes its place in `before` back, where the layer list would put it last.
// True when a priority changed.
bool keepRefilledLayersInPlace(const LayerOrder &before);
