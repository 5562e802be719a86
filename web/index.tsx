import './styles/global.css';
import { startPage } from './app';
import { installKeyShadowsLater } from './styles/keyShadowsLater';

installKeyShadowsLater();

startPage();
