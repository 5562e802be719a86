import './styles/global.css';
import { startPage } from './frame/root';
import { installKeyShadowsLater } from './styles/keyShadowsLater';

installKeyShadowsLater();

startPage();
