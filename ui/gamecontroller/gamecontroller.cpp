/*
 * Constructing a controller or a manager registers both meta-types, so objects of either class can
 * send these types over queued connections without separate set-up.
 */
#include "ui/gamecontroller/gamecontroller.h"

GameController::GameController(QObject *parent) : QObject(parent)
{
    registerGameControllerTypes();
}

GameControllerManager::GameControllerManager(QObject *parent) : QObject(parent)
{
    registerGameControllerTypes();
}

GameControllerManager::~GameControllerManager() = default;

void registerGameControllerTypes()
{
    qRegisterMetaType<GameControllerState>("GameControllerState");
    qRegisterMetaType<GameController *>("GameController*");
}
