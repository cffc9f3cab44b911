#pragma once

// Installs what the job previews provide to the document: its thumbnail.

void installPreviewServices();
