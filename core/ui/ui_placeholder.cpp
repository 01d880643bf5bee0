// Filled by the widget seams of the client core.
